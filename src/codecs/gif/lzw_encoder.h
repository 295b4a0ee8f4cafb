// GIF's LZW for palette indices: minimum code size 8 (or as given), a clear code first,
// codes widening from one bit more than that to 12 bits as the table fills, a clear code (and a
// fresh table) when the next code would be 4095, the end-of-information code last. The codes are
// packed least significant bit first into sub-blocks of at most 255 bytes, each led by its length,
// and closed by an empty block.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace pixmerle {

class LzwEncoder {
  public:
    // Appends the minimum code size (2..8; every index must be below 2^min_code_size)
    // and the first clear code to `out`.
    explicit LzwEncoder(std::vector<std::uint8_t>& out, int min_code_size = 8);

    // Encodes the next indices; the image may come in any number of pieces.
    void add(std::span<const std::uint8_t> indices);

    // Ends the data: the pending string, end-of-information and the empty block.
    void finish();

  private:
    static constexpr int kHashBits = 13;  // twice the 4096 codes, so probes stay short
    static constexpr std::uint32_t kEmpty = UINT32_MAX;

    void emit(int code);
    void put_byte(std::uint8_t byte);
    void start_table();

    std::vector<std::uint8_t>& out_;
    int min_code_size_;
    int clear_code_;
    int prefix_ = -1;  // code of the string matched so far, -1 before the first index
    int next_code_ = 0;
    int code_width_ = 0;
    std::uint32_t bits_ = 0;
    int bit_count_ = 0;
    std::array<std::uint8_t, 255> block_{};
    std::size_t block_size_ = 0;
    std::array<std::uint32_t, std::size_t{1} << kHashBits> keys_{};  // prefix << 8 | index
    std::array<std::uint16_t, std::size_t{1} << kHashBits> codes_{};
};

}  // namespace pixmerle
