/*
 * Per-byte scalar premultiplication and compositing over white of BGRA rows, alpha in byte 3; with
 * zero pixels neither loop runs.
 */
#include "imaging/resample_alpha.h"

#include <algorithm>

namespace pixmerle {
namespace {

// round(value / 255) for value in 0 .. 255 * 255, without a division.
std::uint8_t divide_by_255(unsigned value) {
    // 127 gives (255 + 0) >> 8 = 0 and 128 gives (256 + 1) >> 8 = 1, matching round(v / 255).
    const unsigned biased = value + 128;
    return static_cast<std::uint8_t>((biased + (biased >> 8)) >> 8);
}

}  // namespace

void premultiply_row(const std::uint8_t* bgra, std::size_t pixels, std::uint8_t* out) {
    for (std::size_t i = 0; i < pixels * 4; i += 4) {
        const unsigned alpha = bgra[i + 3];
        out[i] = divide_by_255(bgra[i] * alpha);
        out[i + 1] = divide_by_255(bgra[i + 1] * alpha);
        out[i + 2] = divide_by_255(bgra[i + 2] * alpha);
        out[i + 3] = bgra[i + 3];
    }
}

void composite_over_white(std::uint8_t* bgra, std::size_t pixels) {
    for (std::size_t i = 0; i < pixels * 4; i += 4) {
        const unsigned uncovered = 255u - bgra[i + 3];
        // min keeps a colour above its alpha from wrapping past 255; alpha 128 and colour 64 give
        // 64 + 127 = 191.
        for (std::size_t channel = 0; channel < 3; ++channel)
            bgra[i + channel] = static_cast<std::uint8_t>(std::min(255u, bgra[i + channel] + uncovered));
        bgra[i + 3] = 255;
    }
}

}  // namespace pixmerle
