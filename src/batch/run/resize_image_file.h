// One image of a batch, the step the window's loop and the command line's workers share:
// skip when the output name is taken, otherwise decode, size the raster by the rule
// (applied to the upright image), redraw, turn upright and into sRGB, and write with the
// writer of the source's extension or of the chosen format.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "batch/rule/resize_rule.h"
#include "codecs/decode.h"
#include "imaging/pixels/raster.h"

namespace pixmerle {

enum class ImageOutcome {
    Written,  // the output file now exists
    Skipped,  // a file of the output name was there first (before or during the write)
};

// The output name is looked at before the source is decoded, so a re-run over the same
// images decodes nothing it will not write. Throws Error on any failure: an unknown
// extension (naming the file), the decoder's, the target size's or the writer's.
// `raster` is the caller's working raster, reused from image to image.
// `output_format`: the format every output is converted to, or nullopt to keep the
// source's (output_path.h names the output).
ImageOutcome resize_image_file(const std::filesystem::path& source,
                               std::string_view output_dir_text, const ResizeRule& rule,
                               Raster& raster,
                               std::optional<ImageFormat> output_format = std::nullopt);

}  // namespace pixmerle
