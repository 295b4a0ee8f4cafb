/*
 * Decodes GIF LZW data into palette indices on demand. read pulls codes through next_code, which
 * reassembles them across length-prefixed sub-blocks. It expands each code onto the pending stack,
 * and later reads drain that stack first. The string table is kept as prefix links plus each
 * code's first index and length. Because of that, reset_table only has to rewind the free code and
 * the width, not clear the arrays.
 */
#include "codecs/gif/lzw_decoder.h"

#include "base/error.h"

namespace pixmerle {

LzwDecoder::LzwDecoder(std::span<const std::uint8_t> data, int min_code_size)
    : data_(data), min_code_size_(min_code_size), clear_code_(1 << min_code_size) {
    // Codes below the clear code are roots: one-index strings that never change, so reset_table
    // leaves them alone.
    for (int code = 0; code < clear_code_; ++code) {
        suffix_[code] = first_[code] = static_cast<std::uint16_t>(code);
        length_[code] = 1;
    }
    reset_table();
}

void LzwDecoder::reset_table() {
    code_width_ = min_code_size_ + 1;
    next_free_ = clear_code_ + 2;
    previous_ = -1;
}

// The next code, or -1 where the sub-blocks end before it.
int LzwDecoder::next_code() {
    // Reads a byte only when too few bits are buffered, so bits already held still yield codes
    // after the blocks end.
    while (bit_count_ < code_width_) {
        if (block_left_ == 0 && !blocks_ended_) {
            if (position_ >= data_.size() || data_[position_] == 0) {
                blocks_ended_ = true;
            } else {
                block_left_ = data_[position_++];
            }
        }
        if (blocks_ended_ || position_ >= data_.size()) return -1;
        bits_ |= std::uint32_t{data_[position_++]} << bit_count_;
        bit_count_ += 8;
        --block_left_;
    }
    const int code = static_cast<int>(bits_ & ((1u << code_width_) - 1));
    bits_ >>= code_width_;
    bit_count_ -= code_width_;
    return code;
}

void LzwDecoder::add_string(int prefix, std::uint16_t first) {
    if (next_free_ >= kCodes) return;  // a full table stays as it is until a clear code
    prefix_[next_free_] = static_cast<std::uint16_t>(prefix);
    suffix_[next_free_] = first;
    first_[next_free_] = first_[prefix];
    length_[next_free_] = static_cast<std::uint16_t>(length_[prefix] + 1);
    ++next_free_;
    // Example at minimum code size 8: adding code 511 makes next_free_ 512, and codes from then on
    // are 10 bits wide; 12 is the ceiling.
    if (next_free_ == 1 << code_width_ && code_width_ < 12) ++code_width_;
}

void LzwDecoder::read(std::span<std::uint16_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        if (pending_count_ > 0) {
            out[done++] = pending_[--pending_count_];
            continue;
        }
        const int code = ended_ ? -1 : next_code();
        // End-of-information or running out of data both mean fewer indices than asked for; ended_
        // makes every later read fail the same way.
        if (code < 0 || code == clear_code_ + 1) {
            ended_ = true;
            throw Error("GIF image data ends before its last pixel");
        }
        if (code == clear_code_) {
            reset_table();
            continue;
        }
        int string = code;
        if (previous_ < 0) {
            // The first code after a clear must be a root, since there is no previous string to
            // extend.
            if (code > clear_code_) throw Error("GIF image data is damaged");
        } else if (code < next_free_) {
            add_string(previous_, first_[code]);
        } else if (code == next_free_ && next_free_ < kCodes) {
            add_string(previous_, first_[previous_]);
        } else {
            throw Error("GIF image data is damaged");
        }
        previous_ = code;
        // Walks prefix links from the last index back to the root, so the stack pops the first
        // index first.
        for (; length_[string] > 1; string = prefix_[string])
            pending_[pending_count_++] = suffix_[string];
        pending_[pending_count_++] = suffix_[string];
    }
}

}  // namespace pixmerle
