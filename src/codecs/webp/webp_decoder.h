// WebP decoding with libwebp: lossy (VP8), lossless (VP8L) and either with alpha. An
// animated file gives its first frame on the full canvas, as the GIF decoder does. An
// ICCP chunk goes to the metadata for the sRGB conversion, the EXIF chunk's orientation for
// the orientation step.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "codecs/source_file.h"
#include "codecs/whole_image_decoder.h"
#include "imaging/pixels/image.h"

namespace pixmerle {

// Throws Error(reason) for data that is not a complete WebP image. The size is checked
// against the pixel limit from the header, before any pixel is decoded.
Image decode_webp(std::span<const std::uint8_t> bytes);

// Whether the file declares alpha: an extended file by its header's flag (libwebp's
// demuxer, and so its animation decoder, ignores an ALPH chunk without it), a simple one by
// its bitstream's header. Enough of the file for its header will do.
bool declares_alpha(std::span<const std::uint8_t> bytes);

// A bitstream can carry alpha its file declares absent: the file's word counts (as other
// decoders show it), so every pixel of `bgra` is made opaque. For files that declare none.
void drop_undeclared_alpha(std::span<std::uint8_t> bgra);

// The header of `file`, read by libwebp from its first chunks (the whole file when a large
// chunk comes before the image's): the canvas that decode_webp gives, its decode_need, and
// whether the still image is VP8L-coded (lossless_coding), and the EXIF orientation
// (webp_orientation.h, which reads the chunk headers and the EXIF chunk). Throws decode_webp's
// errors for what it reads, the pixel limit included. Leaves the file at its start.
WholeImageHeader webp_header(SourceFile& file);

// The EXIF chunk of the file at `path` as MetadataBlocks::exif holds it (Codec::read_exif).
std::vector<std::uint8_t> read_webp_exif(const std::filesystem::path& path);

}  // namespace pixmerle
