// The raster's B, G, R, X pixels as the R, G, B samples that encoders take.
#pragma once

#include <cstdint>

namespace pixmerle {

// Writes `width` pixels of 3 bytes to `rgb` from `width` pixels of 4 bytes at `bgrx`.
inline void bgrx_to_rgb(const std::uint8_t* bgrx, int width, std::uint8_t* rgb) {
    for (int x = 0; x < width; ++x, bgrx += 4, rgb += 3) {
        rgb[0] = bgrx[2];
        rgb[1] = bgrx[1];
        rgb[2] = bgrx[0];
    }
}

}  // namespace pixmerle
