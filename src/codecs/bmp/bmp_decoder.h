// Strict BMP decoding: Windows headers (40, 52, 56, 108, 124 bytes), OS/2 1.x (12) and
// OS/2 2.x (16, 64); 1, 4 and 8 bits with a colour table, 16 and 32 bits plain or with
// bit-field masks (alpha honoured when a mask gives it), 24 bits; RLE8 and RLE4; rows
// bottom-up or top-down. Every length and offset is checked against the data.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "codecs/codec.h"
#include "codecs/source_file.h"
#include "imaging/pixels/image.h"

namespace pixmerle {

// Throws Error(reason) for data that is not a complete BMP image. Pixels that RLE data
// skips are transparent. An alpha mask whose every value is 0 is taken as unused, so
// such files come out opaque rather than invisible.
Image decode_bmp(std::span<const std::uint8_t> bytes);

// A file is read as it is decoded only when its pixel data begins within this many bytes
// of its start, which hold the headers, masks and colour table.
inline constexpr std::uint64_t kBmpHeadBytes = 64 * 1024;

// The same decoder reading `file` as it decodes: uncompressed rows without an alpha mask
// are read and handed over one at a time in the order the file stores them (bottom up
// unless the height is negative); RLE data, alpha masks and pixel data that begins past
// kBmpHeadBytes are decoded whole here. The
// errors are decode_bmp's, from whichever call meets them.
std::unique_ptr<SourceDecoder> stream_bmp(SourceFile file);

}  // namespace pixmerle
