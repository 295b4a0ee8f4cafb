// TIFF output through libtiff: one page of 8-bit RGB (the fourth byte is not alpha),
// contiguous samples, LZW with horizontal differencing, strips of about 8 KiB, little-
// endian, and only the tags a reader needs (no resolution, software or date).
#pragma once

#include <filesystem>

#include "batch/write_result.h"
#include "imaging/raster.h"

namespace pixmerle {

// Writes `raster` to `file_name`. Never replaces an existing file (AlreadyExists) and
// never leaves a partial one. Every ordinary error, including a raster without pixels,
// is raised with "错误：" in front.
WriteResult TIFFSaveToFile(const Raster& raster, const std::filesystem::path& file_name);

}  // namespace pixmerle
