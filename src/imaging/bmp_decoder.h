// Strict BMP decoding: Windows headers (40, 52, 56, 108, 124 bytes), OS/2 1.x (12) and
// OS/2 2.x (16, 64); 1, 4 and 8 bits with a colour table, 16 and 32 bits plain or with
// bit-field masks (alpha honoured when a mask gives it), 24 bits; RLE8 and RLE4; rows
// bottom-up or top-down. Every length and offset is checked against the data.
#pragma once

#include <cstdint>
#include <span>

#include "image.h"

namespace pixmerle {

// Throws Error(reason) for data that is not a complete BMP image. Pixels that RLE data
// skips are transparent. An alpha mask whose every value is 0 is taken as unused, so
// such files come out opaque rather than invisible.
Image decode_bmp(std::span<const std::uint8_t> bytes);

}  // namespace pixmerle
