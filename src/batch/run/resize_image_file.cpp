#include "batch/run/resize_image_file.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/error.h"
#include "base/path_text.h"
#include "batch/batch_texts.h"
#include "batch/run/draw_while_writing.h"
#include "batch/run/output_path.h"
#include "batch/rule/target_size.h"
#include "codecs/writer_choice.h"
#include "codecs/writer_threads.h"
#include "codecs/decode.h"
#include "imaging/colour/viewing.h"

namespace pixmerle {

ImageOutcome resize_image_file(const std::filesystem::path& source,
                               std::string_view output_dir_text, const ResizeRule& rule,
                               Raster& raster, std::optional<ImageFormat> output_format) {
    const std::filesystem::path output = output_path_for(output_dir_text, source, output_format);
    if (output_name_taken(output)) return ImageOutcome::Skipped;

    const std::optional<ImageFormat> format = output_format_for(source, output_format);
    if (!format) {
        throw Error(std::string(texts::kUnknownExtension) + "\"" +
                    utf8_from_path(source.filename()) + "\"");
    }
    const auto outcome = [](WriteResult result) {
        return result == WriteResult::Written ? ImageOutcome::Written : ImageOutcome::Skipped;
    };
    bool lossless_source = false;
    {
        // The source is decoded as it is drawn, and lives only while it is drawn.
        std::unique_ptr<SourceStream> image = open_source(source);
        lossless_source = image->lossless_coding();
        const PixelSize shown = shown_size(*image);
        const TargetSize target = compute_target_size(rule, shown.width, shown.height);
        if (*format == ImageFormat::Png && writer_threads() > 1)
            return outcome(draw_and_write_png(std::move(image), target, raster, output));
        redraw_for_viewing(*image, target, raster);
    }
    return outcome(save_image_file(*format, &raster, output, lossless_source));
}

}  // namespace pixmerle
