// The writer an output gets, by the source's extension (from its last "." on), compared
// without regard to case: .png, .gif, .jpg and .jpeg, .bmp.
#pragma once

#include <filesystem>

#include "batch/write_result.h"
#include "imaging/raster.h"

namespace pixmerle {

using ImageWriter = WriteResult (*)(const Raster& raster, const std::filesystem::path& output);

// The writer for `source`'s extension, or nullptr when no writer serves it.
ImageWriter writer_for(const std::filesystem::path& source);

}  // namespace pixmerle
