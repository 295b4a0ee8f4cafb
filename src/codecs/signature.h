// Comparing a file's first bytes with a format's signature.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

namespace pixmerle {

constexpr bool starts_with_signature(std::span<const std::uint8_t> bytes,
                                     std::string_view signature) {
    return bytes.size() >= signature.size() &&
           std::equal(signature.begin(), signature.end(), bytes.begin(),
                      [](char s, std::uint8_t b) { return static_cast<std::uint8_t>(s) == b; });
}

}  // namespace pixmerle
