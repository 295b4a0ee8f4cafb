// WebP decoding with libwebp: lossy (VP8), lossless (VP8L) and either with alpha. An
// animated file gives its first frame on the full canvas, as the GIF decoder does. An
// ICCP chunk goes to the metadata for the sRGB conversion.
#pragma once

#include <cstdint>
#include <span>

#include "imaging/pixels/image.h"

namespace pixmerle {

// Throws Error(reason) for data that is not a complete WebP image. The size is checked
// against the pixel limit from the header, before any pixel is decoded. Sets
// `lossless_coding` when the still image is VP8L-coded.
Image decode_webp(std::span<const std::uint8_t> bytes);

}  // namespace pixmerle
