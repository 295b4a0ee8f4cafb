// Limits against decompression bombs and runaway sizes: a decoded source and the working
// raster each hold at most 2^28 pixels. Every width x height product is checked here
// before anything is allocated.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pixmerle {

inline constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 28;

// True when a w x h image may be allocated (sides >= 0, product <= kMaxPixels).
constexpr bool pixels_within_limit(std::int64_t width, std::int64_t height) {
    return width >= 0 && height >= 0 &&
           (width == 0 ||
            static_cast<std::uint64_t>(height) <= kMaxPixels / static_cast<std::uint64_t>(width));
}

}  // namespace pixmerle
