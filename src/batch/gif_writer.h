// GIF output: version 87a, one image with a 256-entry local colour table (octree colours
// padded with black), Floyd-Steinberg dithering on serpentine rows, LZW at minimum code
// size 8, and no extensions, transparency or interlacing.
#pragma once

#include <filesystem>

#include "batch/write_result.h"
#include "imaging/raster.h"

namespace pixmerle {

// Writes `bitImg` to `strFileName`. A null raster: NoRaster, no file. A raster without
// pixels: the 14-byte file of a 0 x 0 screen and no image. A side above 65535: an error.
// Never replaces an existing file (AlreadyExists) and never leaves a partial one. Every
// ordinary error is raised with "错误：" in front.
WriteResult GIFSaveToFile(const Raster* bitImg, const std::filesystem::path& strFileName);

}  // namespace pixmerle
