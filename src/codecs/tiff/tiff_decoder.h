// TIFF decoding with libtiff: the first page; 1- to 16-bit samples (16-bit reduced to
// 8), grey, RGB, RGBA, palette, CMYK and YCbCr; strips or tiles; every compression this
// libtiff was built with (none, PackBits, LZW, deflate, JPEG, ...). Pixels come in the
// order stored; the Orientation tag and the embedded ICC profile go to the metadata.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "codecs/codec.h"
#include "codecs/source_file.h"
#include "imaging/pixels/image.h"

namespace pixmerle {

// Throws Error(reason) for data that is not a complete TIFF image (libtiff's words for
// damaged data in ours, tiff_handle.h). The size is checked
// against the pixel limit from the first directory, before any pixel is decoded.
Image decode_tiff(std::span<const std::uint8_t> bytes);

// The same decoder reading `file` as it decodes: the first directory is read here, and
// the rows are decoded a row of strips or tiles at a time as the redraw asks for them (a
// file stored in one strip is then decoded whole at its first row). The errors are
// decode_tiff's, from whichever call meets them.
std::unique_ptr<SourceDecoder> stream_tiff(SourceFile file);

}  // namespace pixmerle
