// GIF output: version 87a, one image with a 256-entry local colour table (octree colours
// padded with black), Floyd-Steinberg dithering on serpentine rows, LZW at minimum code
// size 8, and no interlacing; no extensions unless kept transparency needs its index.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "codecs/metadata/output_metadata.h"
#include "codecs/write_result.h"
#include "imaging/pixels/image_work.h"
#include "imaging/pixels/raster.h"

namespace pixmerle {

struct GifCoding {
    bool alpha = false;  // the fourth byte is straight alpha
};

// Writes `raster` to `file_name`. A raster without pixels: the 14-byte file of a 0 x 0
// screen and no image. A side above 65535: an ordinary error, before any file is created.
// Never replaces an existing file (AlreadyExists) and never leaves a partial one.
// With `coding.alpha`, a raster with pixels that cover less than half their area gives a
// GIF89a whose graphic control extension makes index 255 transparent, those pixels taking
// it (octree_palette.h). GIF carries no metadata: `metadata` is taken for the writer shape
// of format_writer.h and is always null. `work` is told the rows encoded and looked at
// between them (image_work.h).
WriteResult GIFSaveToFile(const Raster& raster, const std::filesystem::path& file_name,
                          const GifCoding& coding = {}, OutputMetadata* metadata = nullptr,
                          const ImageWork& work = ImageWork::unwatched());

// The file's bytes held in memory, with the same errors.
std::vector<std::uint8_t> gif_bytes(const Raster& raster, const GifCoding& coding = {},
                                    OutputMetadata* metadata = nullptr,
                                    const ImageWork& work = ImageWork::unwatched());

}  // namespace pixmerle
