// The writer an output gets. By default the source's extension (from its last "." on,
// compared without regard to case) names the output's format; a batch may choose one
// format for every output instead, and the output's name then takes that format's
// extension.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "batch/write_result.h"
#include "imaging/decode.h"
#include "imaging/raster.h"

namespace pixmerle {

using ImageWriter = WriteResult (*)(const Raster& raster, const std::filesystem::path& output);

// The format `source`'s output is written in: `chosen` when there is one, otherwise the
// format its extension names (nullopt for an extension no writer serves).
std::optional<ImageFormat> output_format_for(const std::filesystem::path& source,
                                             std::optional<ImageFormat> chosen);

// The writer of `format`. `lossless_source`: the decoded source was coded losslessly in a
// format with both codings (Image::lossless_coding), which WebP output keeps.
ImageWriter writer_for(ImageFormat format, bool lossless_source);

// The extension (lower case, without the dot) a converted output takes: "jpg", "png",
// "bmp", "gif", "webp", "tif", "heic", "avif".
std::string_view output_extension(ImageFormat format);

// The format a --format text or a configuration value names (the extensions above, and
// every other extension of the same format: "jpeg", "tiff", "heif"), compared without
// regard to case.
std::optional<ImageFormat> format_for_extension_text(std::string_view text);

}  // namespace pixmerle
