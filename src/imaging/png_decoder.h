// PNG decoding with libpng: every colour type and bit depth, palettes, tRNS, Adam7
// interlacing; 16-bit samples are reduced to their high byte. Gamma and colour profile
// chunks are not applied.
#pragma once

#include <cstdint>
#include <span>

#include "image.h"

namespace pixmerle {

// Throws Error(reason) for data that is not a complete PNG image; data that ends before
// the last row is an error.
Image decode_png(std::span<const std::uint8_t> bytes);

}  // namespace pixmerle
