// Alpha steps around the bicubic filter: colours are weighted by their alpha before
// filtering (so a transparent pixel's colour cannot bleed into its neighbours), and the
// filtered result is laid over white, or turned back into straight alpha when the alpha
// is kept.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pixmerle {

// B, G, R of each BGRA pixel times A / 255, rounded to nearest; A is kept.
void premultiply_row(const std::uint8_t* bgra, std::size_t pixels, std::uint8_t* out);

// Premultiplied BGRA over opaque white, in place: C + (255 - A), at most 255; A becomes 255.
void composite_over_white(std::uint8_t* bgra, std::size_t pixels);

// Premultiplied BGRA back to straight alpha, in place: each colour C becomes
// round(C x 255 / A), at most 255; a pixel of alpha 0 becomes 0, 0, 0, 0. A is kept.
void unpremultiply_row(std::uint8_t* bgra, std::size_t pixels);

}  // namespace pixmerle
