// The raster's B, G, R, X pixels as the R, G, B (or R, G, B, A) samples that encoders take.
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

// Writes `width` pixels of R, G, B, A to `rgba` from `width` pixels of B, G, R, A at `bgra`.
inline void bgra_to_rgba(const std::uint8_t* bgra, int width, std::uint8_t* rgba) {
    for (int x = 0; x < width; ++x, bgra += 4, rgba += 4) {
        rgba[0] = bgra[2];
        rgba[1] = bgra[1];
        rgba[2] = bgra[0];
        rgba[3] = bgra[3];
    }
}

}  // namespace pixmerle
