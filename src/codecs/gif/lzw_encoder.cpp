/*
 * Encodes a stream of palette indices as GIF LZW, appending directly to the caller's vector. add
 * extends the current prefix while a hash lookup finds prefix-plus-index in the table. emit packs
 * each finished code into bits, and put_byte groups the bytes into 255-byte sub-blocks. Calls must
 * go constructor, any number of add calls, then one finish: the constructor writes the header byte
 * and clear code, and finish flushes the bits and blocks still held.
 */
#include "codecs/gif/lzw_encoder.h"

namespace pixmerle {
namespace {

constexpr int kCodeLimit = 4095;  // never given out: a clear code comes instead

std::size_t slot_of(std::uint32_t key, int hash_bits) {
    // The top hash_bits bits of the 32-bit product pick the slot, from 0 to 8191 for 13 bits.
    return (key * 0x9E3779B1u) >> (32 - hash_bits);
}

}  // namespace

LzwEncoder::LzwEncoder(std::vector<std::uint8_t>& out, int min_code_size)
    : out_(out), min_code_size_(min_code_size), clear_code_(1 << min_code_size) {
    out_.push_back(static_cast<std::uint8_t>(min_code_size_));
    start_table();
    emit(clear_code_);
}

void LzwEncoder::start_table() {
    keys_.fill(kEmpty);
    next_code_ = clear_code_ + 2;
    code_width_ = min_code_size_ + 1;
}

void LzwEncoder::add(std::span<const std::uint8_t> indices) {
    constexpr std::size_t kSlotMask = (std::size_t{1} << kHashBits) - 1;
    for (const std::uint8_t index : indices) {
        if (prefix_ < 0) {
            prefix_ = index;
            continue;
        }
        // The prefix is below 4095 and the index is a byte, so the key fits in 20 bits and never
        // equals kEmpty.
        const std::uint32_t key = static_cast<std::uint32_t>(prefix_) << 8 | index;
        std::size_t slot = slot_of(key, kHashBits);
        while (keys_[slot] != kEmpty && keys_[slot] != key) slot = (slot + 1) & kSlotMask;
        if (keys_[slot] == key) {
            prefix_ = codes_[slot];
            continue;
        }
        // The prefix is emitted before the new code is added, which keeps emit's widening in step
        // with a decoder that defines each entry one code later.
        emit(prefix_);
        if (next_code_ < kCodeLimit) {
            keys_[slot] = key;
            codes_[slot] = static_cast<std::uint16_t>(next_code_++);
        } else {
            emit(clear_code_);
            start_table();
        }
        prefix_ = index;
    }
}

void LzwEncoder::finish() {
    if (prefix_ >= 0) emit(prefix_);
    emit(clear_code_ + 1);  // end of information
    // The last partial byte goes out padded with zero bits.
    if (bit_count_ > 0) put_byte(static_cast<std::uint8_t>(bits_));
    if (block_size_ > 0) {
        out_.push_back(static_cast<std::uint8_t>(block_size_));
        out_.insert(out_.end(), block_.begin(),
                    block_.begin() + static_cast<std::ptrdiff_t>(block_size_));
    }
    out_.push_back(0);
}

// Writes `code` at the current width. Once the table holds as many codes as that width can
// name, the next code gets one more bit; decoders widen at the same point.
void LzwEncoder::emit(int code) {
    bits_ |= static_cast<std::uint32_t>(code) << bit_count_;
    bit_count_ += code_width_;
    while (bit_count_ >= 8) {
        put_byte(static_cast<std::uint8_t>(bits_));
        bits_ >>= 8;
        bit_count_ -= 8;
    }
    // Example at minimum code size 8: once next_code_ reaches 512, the code just written was the
    // last 9-bit one, and the next is 10 bits.
    if (next_code_ >= (1 << code_width_)) ++code_width_;
}

void LzwEncoder::put_byte(std::uint8_t byte) {
    block_[block_size_++] = byte;
    if (block_size_ == block_.size()) {
        out_.push_back(static_cast<std::uint8_t>(block_size_));
        out_.insert(out_.end(), block_.begin(), block_.end());
        block_size_ = 0;
    }
}

}  // namespace pixmerle
