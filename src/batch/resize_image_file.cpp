/*
 * Resizes one source image file into an output file: it works out the output path and format,
 * skips when that name is already taken, decodes and redraws the source at the rule's target size
 * into the caller's raster, then writes the raster with a writer chosen for the format.
 */
#include "batch/resize_image_file.h"

#include <memory>
#include <string>

#include "batch/batch_texts.h"
#include "batch/output_path.h"
#include "batch/path_text.h"
#include "batch/target_size.h"
#include "batch/writer_choice.h"
#include "imaging/decode.h"
#include "imaging/error.h"
#include "imaging/viewing.h"

namespace pixmerle {

ImageOutcome resize_image_file(const std::filesystem::path& source,
                               std::string_view output_dir_text, const ResizeRule& rule,
                               Raster& raster, std::optional<ImageFormat> output_format) {
    const std::filesystem::path output = output_path_for(output_dir_text, source, output_format);
    // The output name is checked before the source is opened, so an image whose output already
    // exists is never decoded.
    if (output_name_taken(output)) return ImageOutcome::Skipped;

    const std::optional<ImageFormat> format = output_format_for(source, output_format);
    if (!format) {
        throw Error(std::string(texts::kUnknownExtension) + "\"" +
                    utf8_from_path(source.filename()) + "\"");
    }
    ImageWriter write = nullptr;
    {
        // The source is decoded as it is drawn, and lives only while it is drawn.
        const std::unique_ptr<SourceStream> image = open_source(source);
        // The writer is chosen while the source is still open, because the choice depends on
        // whether the source's coding is lossless.
        write = writer_for(*format, image->lossless_coding());
        const PixelSize shown = shown_size(*image);
        const TargetSize target = compute_target_size(rule, shown.width, shown.height);
        redraw_for_viewing(*image, target, raster);
    }
    // Any write result other than Written counts as Skipped.
    return write(raster, output) == WriteResult::Written ? ImageOutcome::Written
                                                         : ImageOutcome::Skipped;
}

}  // namespace pixmerle
