// The one place the batch chooses and calls the writers. By default the source's
// extension (from its last "." on, compared without regard to case) names the output's
// format; a batch may choose one format for every output instead, and the output's name
// then takes that format's extension.
//
// Calls keep the contract callers have always had of the writers: a null raster writes
// nothing (NoRaster); every ordinary error of a writer (a failed allocation included)
// comes out as a new error with "错误：" in front, but the BMP writer's, which comes out
// as it is.
#pragma once

#include <filesystem>
#include <optional>

#include "base/file_types.h"
#include "codecs/final_rows.h"
#include "codecs/write_result.h"
#include "imaging/pixels/raster.h"

namespace pixmerle {

// The format `source`'s output is written in: `chosen` when there is one, otherwise the
// format its extension names (nullopt for an extension no writer serves).
std::optional<ImageFormat> output_format_for(const std::filesystem::path& source,
                                             std::optional<ImageFormat> chosen);

// Writes `raster` to `output` with the writer of `format`. `lossless_source`: the decoded
// source was coded losslessly in a format with both codings (Image::lossless_coding),
// which WebP output keeps.
WriteResult save_image_file(ImageFormat format, const Raster* raster,
                            const std::filesystem::path& output, bool lossless_source = false);

// save_image_file's PNG writing, of a raster still being drawn on another thread
// (png_writer.h). DrawingAbandoned passes through as it is.
WriteResult save_png_as_drawn(const Raster& raster, const std::filesystem::path& output,
                              const FinalRows& final_rows);

}  // namespace pixmerle
