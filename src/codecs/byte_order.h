// Appending fixed-width integers to a byte buffer in the order a file format wants.
#pragma once

#include <cstdint>
#include <vector>

namespace pixmerle {

inline void append_le16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void append_le32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    append_le16(out, value & 0xFFFFu);
    append_le16(out, value >> 16);
}

inline void append_be32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

}  // namespace pixmerle
