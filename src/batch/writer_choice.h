// The one place the batch calls the writers, keeping the contract its callers have always
// had of them: a null raster writes nothing (NoRaster); every ordinary error of the PNG,
// JPEG and GIF writers (a failed allocation included) comes out as a new error with
// "错误：" in front, the BMP writer's as it is.
#pragma once

#include <filesystem>

#include "base/file_types.h"
#include "batch/write_result.h"
#include "imaging/raster.h"

namespace pixmerle {

// Writes `raster` to `output` with the writer of `format`.
WriteResult save_image_file(ImageFormat format, const Raster* raster,
                            const std::filesystem::path& output);

}  // namespace pixmerle
