// GIF's LZW decoding for the images giflib refuses: a minimum code size above 8 (some
// encoders write 11 for photos), which Pillow and libvips read. Codes are packed least
// significant bit first into sub-blocks of at most 255 bytes, each led by its length, and
// closed by an empty block; they start one bit wider than the minimum code size and widen
// to 12 bits as the table fills.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace pixmerle {

inline constexpr int kMaxLzwCodeSize = 11;  // codes of 12 bits from the start

class LzwDecoder {
  public:
    // `data` starts at the first sub-block's length, after the minimum code size byte;
    // `min_code_size` is from 2 to kMaxLzwCodeSize.
    LzwDecoder(std::span<const std::uint8_t> data, int min_code_size);

    // The next out.size() indices. Throws Error when the data ends before them or holds
    // a code the table does not have.
    void read(std::span<std::uint16_t> out);

  private:
    static constexpr int kCodes = 4096;

    int next_code();
    void reset_table();
    void add_string(int prefix, std::uint16_t first);

    std::span<const std::uint8_t> data_;
    std::size_t position_ = 0;    // the next byte of data_
    std::size_t block_left_ = 0;  // bytes left in the current sub-block
    bool blocks_ended_ = false;   // the empty block, or the data's end, reached
    std::uint32_t bits_ = 0;
    int bit_count_ = 0;

    int min_code_size_;
    int clear_code_;
    int code_width_ = 0;
    int next_free_ = 0;
    int previous_ = -1;   // the last code, -1 after a clear
    bool ended_ = false;  // the end-of-information code seen

    std::array<std::uint16_t, kCodes> prefix_{};
    std::array<std::uint16_t, kCodes> suffix_{};
    std::array<std::uint16_t, kCodes> first_{};  // first index of each code's string
    std::array<std::uint16_t, kCodes> length_{};
    std::array<std::uint16_t, kCodes> pending_{};  // a string's indices, last first
    int pending_count_ = 0;
};

}  // namespace pixmerle
