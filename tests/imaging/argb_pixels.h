// Decoded pixels as 0xAARRGGBB words, so expected images read as short lists of colours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/pixels/image.h"

namespace pixmerle::testing {

constexpr std::uint32_t kClear = 0x00000000;
constexpr std::uint32_t kBlack = 0xFF000000, kRed = 0xFFFF0000, kGreen = 0xFF00FF00,
                        kBlue = 0xFF0000FF;

// Rows top-down, as the decoder leaves them.
inline std::vector<std::uint32_t> argb_of(const Image& image) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < image.bgra.size(); i += 4)
        out.push_back(std::uint32_t{image.bgra[i + 3]} << 24 |
                      std::uint32_t{image.bgra[i + 2]} << 16 |
                      std::uint32_t{image.bgra[i + 1]} << 8 | image.bgra[i]);
    return out;
}

}  // namespace pixmerle::testing
