// What decoding a source file costs in memory, known from its header before any pixel is
// decoded, so a batch can keep its workers within a memory budget. Each format has its
// own header probe and its own need, side by side in one table (source_need.cpp): a new
// decoder, or one that streams and so needs less, changes only its own entry.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "codecs/decode.h"

namespace pixmerle {

struct SourceHeader {
    ImageFormat format = ImageFormat::Png;
    std::int64_t width = 0;  // as the header gives them; not yet checked against the limits
    std::int64_t height = 0;
    std::uint64_t file_bytes = 0;
    // JPEG: what libjpeg keeps of the whole image for a progressive or multi-scan file
    // (jpeg_memory_limit.h); PNG: the decoded image, for an interlaced file; BMP: the
    // decoded image, for RLE data or an alpha mask (bmp_decoder.h); 0 when the
    // decoder hands its rows to the redraw as it decodes them.
    std::uint64_t whole_image_bytes = 0;
    bool animated = false;           // WebP: the decoder composes frames on canvases of its own
    std::uint64_t block_pixels = 0;  // TIFF: pixels of one strip or tile (0: unknown)
    std::uint64_t samples = 0;       // TIFF: samples a pixel
    std::uint64_t band_rows = 0;     // TIFF: rows of one strip or of one row of tiles
};

// Reads the header of `file` (its signature picks the format) without decoding pixels.
// nullopt when the file cannot be read, is not a regular file, or holds no header that a
// decoder knows: decoding it will then fail and say why.
std::optional<SourceHeader> probe_source_header(const std::filesystem::path& file);

// Peak bytes the decoder of `header.format` holds while it decodes such a file: the file's
// bytes, the decoded image and the decoder's own buffers.
std::uint64_t decode_need(const SourceHeader& header);

}  // namespace pixmerle
