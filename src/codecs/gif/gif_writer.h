// GIF output: version 87a, one image with a 256-entry local colour table (octree colours
// padded with black), Floyd-Steinberg dithering on serpentine rows, LZW at minimum code
// size 8, and no extensions, transparency or interlacing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "codecs/write_result.h"
#include "imaging/pixels/raster.h"

namespace pixmerle {

// Writes `raster` to `file_name`. A raster without pixels: the 14-byte file of a 0 x 0
// screen and no image. A side above 65535: an ordinary error, before any file is created.
// Never replaces an existing file (AlreadyExists) and never leaves a partial one.
// With `alpha` (the fourth byte is straight alpha), a raster with pixels that cover less
// than half their area gives a GIF89a whose graphic control extension makes index 255
// transparent, those pixels taking it (octree_palette.h).
WriteResult GIFSaveToFile(const Raster& raster, const std::filesystem::path& file_name,
                          bool alpha = false);

// The file's bytes held in memory, with the same errors.
std::vector<std::uint8_t> gif_bytes(const Raster& raster, bool alpha = false);

}  // namespace pixmerle
