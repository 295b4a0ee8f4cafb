// PNG output: 8-bit truecolour without alpha (R, G, B from the raster's B, G, R; the
// fourth byte dropped), no interlacing, the Sub filter on every row, one zlib stream at
// level 9 (window 15, memory level 8, default strategy) cut into IDAT chunks of exactly
// 65535 bytes plus a non-empty remainder, and only the IHDR, IDAT and IEND chunks. Large
// images are compressed in chunks on up to writer_threads() threads (parallel_deflate.h);
// one whose filtered rows fit in a chunk gets the bytes of a single zlib call.
#pragma once

#include <filesystem>

#include "batch/write_result.h"
#include "imaging/raster.h"

namespace pixmerle {

// Writes `bitImg` to `strFileName`. A null raster: NoRaster, no file. Never replaces an
// existing file (AlreadyExists) and never leaves a partial one. Every ordinary error,
// including a raster without pixels, is raised with "错误：" in front.
WriteResult PNGSaveToFile(const Raster* bitImg, const std::filesystem::path& strFileName);

}  // namespace pixmerle
