// JPEG decoding with libjpeg (API 62): baseline, progressive and arithmetic-coded
// streams; grayscale, YCbCr, RGB, CMYK and YCCK (Adobe's inverted storage honoured).
// libjpeg's memory is capped and the number of progressive scans limited, so a small
// file cannot take gigabytes or minutes.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "codecs/codec.h"
#include "codecs/source_file.h"
#include "imaging/pixels/image.h"

namespace pixmerle {

// Throws Error(reason) for data that is not a complete JPEG image; a stream that ends
// before its last row is an error, not a grey remainder.
Image decode_jpeg(std::span<const std::uint8_t> bytes);

// The same decoder reading `file` as it decodes: the header is read here, each row when
// the redraw asks for it, and start() may decode at a reduced scale (jpeg_scale.h). The
// errors are decode_jpeg's, from whichever call meets them. Its decode_need is what libjpeg
// keeps whole for a progressive or multi-scan file (jpeg_memory_limit.h) and a band of rows.
std::unique_ptr<SourceDecoder> stream_jpeg(SourceFile file);

}  // namespace pixmerle
