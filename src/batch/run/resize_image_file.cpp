/*
 * Resizes one source into one output in two steps. prepare_image fixes the output path, checks
 * whether the name is taken, and otherwise opens the source. It sets up either a kept animation or
 * a still image, which may be an animation's first frame only. draw_and_write then writes the
 * animation frame by frame, draws while the writer encodes, or draws the whole raster before
 * writing it.
 */
#include "batch/run/resize_image_file.h"

#include <string>
#include <utility>

#include "base/error.h"
#include "base/path_text.h"
#include "batch/batch_texts.h"
#include "batch/run/draw_while_writing.h"
#include "batch/run/output_path.h"
#include "batch/run/redraw_animation.h"
#include "codecs/decode.h"
#include "codecs/output_file.h"
#include "codecs/registry.h"
#include "imaging/colour/viewing.h"

namespace pixmerle {

PreparedImage prepare_image(const std::filesystem::path& source, std::filesystem::path output,
                            const ResizeRule& rule, const ImageSettings& settings) {
    PreparedImage image;
    image.output = std::move(output);
    image.unnumbered_name = utf8_from_path(image.output.filename());
    image.settings = settings;
    // A taken name leaves the image unopened: nothing is read for an output the run will skip.
    image.taken = output_name_taken(image.output);
    if (!image.taken) open_image(image, source, rule);
    return image;
}

void open_image(PreparedImage& image, const std::filesystem::path& source, const ResizeRule& rule) {
    const std::optional<ImageFormat> format =
        output_format_for(source, image.settings.output_format);
    if (!format) {
        throw Error(std::string(texts::kUnknownExtension) + "\"" +
                    utf8_from_path(source.filename()) + "\"");
    }
    image.writer = &codec_for(*format);
    std::unique_ptr<AnimationReader> animation = open_animation_source(source);
    // Only an animation with more than one frame is treated as one; a single-frame one falls
    // through and opens as a still.
    if (animation && animation->header().frame_count > 1) {
        if (image.settings.keep_animations && image.writer->start_animation != nullptr) {
            const AnimationHeader& header = animation->header();
            try {
                require_composable(header);
            } catch (const Error& error) {
                throw decode_error(source, error);
            }
            image.target = compute_target_size(rule, header.width, header.height);
            image.animation = std::move(animation);
            return;
        }
        // An animation that is not kept, or whose writer cannot start one, is written from its
        // first frame only.
        image.first_frame_only = true;
    }
    // The animation reader is closed before the source is opened again as a still.
    animation.reset();
    image.source = open_source(source);
    const PixelSize shown = shown_size(*image.source);
    image.target = compute_target_size(rule, shown.width, shown.height);
}

ImageOutcome draw_and_write(PreparedImage image, Raster& raster, const ImageWork& work) {
    // WriteResult::Handed, and any value the switch does not return for, maps to
    // ImageOutcome::Handed.
    const auto outcome = [](WriteResult result) {
        switch (result) {
            case WriteResult::Written:
                return ImageOutcome::Written;
            case WriteResult::AlreadyExists:
                return ImageOutcome::Skipped;
            case WriteResult::Handed:
                break;
        }
        return ImageOutcome::Handed;
    };
    const Codec& writer = *image.writer;
    WriterOptions options;
    options.work = &work;
    // In Number mode the writer gets a generator of names numbered after image.number;
    // unnumbered_name can be moved out, as nothing below reads it.
    if (image.settings.naming.if_exists == IfExists::Number)
        options.next_name = numbered_names(image.output.parent_path(),
                                           std::move(image.unnumbered_name), image.number);
    if (image.animation) {
        // The animation's writer starts its output itself, under the same next names.
        const NextNameScope next_names(options.next_name);
        return outcome(
            redraw_animation(*image.animation, image.target, raster, image.output, writer));
    }
    options.lossless_source = image.source->lossless_coding();
    // Drawing while writing needs a writer that takes rows as drawn and more than one thread;
    // otherwise the whole raster is drawn first.
    if (writer.writes_as_drawn && options.threads > 1)
        return outcome(draw_while_writing(std::move(image.source), image.target, raster,
                                          image.output, writer, options));
    redraw_for_viewing(*image.source, image.target.window, image.target.size(), raster, {}, work);
    // The source is released before encoding, so its decoder is not held alongside the encoder.
    image.source.reset();
    return outcome(write_output(writer, raster, image.output, options));
}

ImageOutcome resize_image_file(const std::filesystem::path& source,
                               std::string_view output_dir_text, const ResizeRule& rule,
                               Raster& raster, const ImageSettings& settings) {
    PreparedImage image = prepare_image(
        source, output_path_for(output_dir_text, source, settings.output_format), rule, settings);
    if (image.taken) return ImageOutcome::Skipped;
    return draw_and_write(std::move(image), raster);
}

}  // namespace pixmerle
