#include "batch/run/resize_image_file.h"

#include <string>
#include <utility>

#include "base/error.h"
#include "base/path_text.h"
#include "batch/batch_texts.h"
#include "batch/run/draw_while_writing.h"
#include "batch/run/output_path.h"
#include "codecs/decode.h"
#include "codecs/registry.h"
#include "imaging/colour/viewing.h"

namespace pixmerle {

PreparedImage prepare_image(const std::filesystem::path& source, std::filesystem::path output,
                            const ResizeRule& rule, const ImageSettings& settings) {
    PreparedImage image;
    image.source_path = source;
    image.output = std::move(output);
    image.settings = settings;
    image.taken = output_name_taken(image.output);
    if (image.taken) return image;

    const std::optional<ImageFormat> format = output_format_for(source, settings.output_format);
    if (!format) {
        throw Error(std::string(texts::kUnknownExtension) + "\"" +
                    utf8_from_path(source.filename()) + "\"");
    }
    image.writer = &codec_for(*format);
    image.source = open_source(source);
    const PixelSize shown = shown_size(*image.source);
    image.target = compute_target_size(rule, shown.width, shown.height);
    return image;
}

namespace {

// The metadata and profile an output of `writer` embeds, edited for `target`; its
// damaged blocks added to `notes`.
void gather_metadata(const SourceStream& source, const ImageSettings& settings,
                     ColourOutput colours, PixelSize target, OutputMetadata& metadata,
                     std::vector<std::string>& notes) {
    const ImageMetadata& found = source.metadata();
    EditedMetadata edited =
        edit_for_output(found.blocks, settings.metadata, target.width, target.height);
    metadata.blocks = std::move(edited.blocks);
    for (const std::string& block : edited.damaged) notes.push_back(block + " left out: damaged");
    const std::span<const std::uint8_t> profile = kept_profile(found, colours);
    metadata.icc_profile.assign(profile.begin(), profile.end());
}

void copy_file_date(const std::filesystem::path& from, const std::filesystem::path& to,
                    std::vector<std::string>& notes) {
    std::error_code error;
    const auto time = std::filesystem::last_write_time(from, error);
    if (!error) std::filesystem::last_write_time(to, time, error);
    if (error) notes.push_back("file date not set: " + error.message());
}

}  // namespace

ImageOutcome draw_and_write(PreparedImage image, Raster& raster, std::vector<std::string>* notes) {
    const auto outcome = [](WriteResult result) {
        return result == WriteResult::Written ? ImageOutcome::Written : ImageOutcome::Skipped;
    };
    const Codec& writer = *image.writer;
    const ImageSettings& settings = image.settings;
    const ColourOutput colours = settings.keep_colours && writer.carries_metadata
                                     ? ColourOutput::SourceColours
                                     : ColourOutput::Srgb;
    const bool embeds = writer.carries_metadata &&
                        (settings.metadata != MetadataChoice::Remove || settings.keep_colours);
    OutputMetadata metadata;
    std::vector<std::string> found_notes;
    const auto complete = [&](const SourceStream& source, WriterOptions& options) {
        if (!embeds) return;
        gather_metadata(source, settings, colours, image.target, metadata, found_notes);
        options.metadata = &metadata;
    };

    WriterOptions options;
    options.lossless_source = image.source->lossless_coding();
    WriteResult result;
    if (writer.writes_as_drawn && options.threads > 1) {
        result = draw_while_writing(std::move(image.source), image.target, raster, image.output,
                                    writer, options, colours, complete);
    } else {
        redraw_for_viewing(*image.source, image.target, raster, colours);
        complete(*image.source, options);
        image.source.reset();
        result = writer.write(raster, image.output, options);
    }
    if (result == WriteResult::Written && settings.keep_file_date)
        copy_file_date(image.source_path, image.output, found_notes);
    found_notes.insert(found_notes.end(), metadata.left_out.begin(), metadata.left_out.end());
    if (notes != nullptr) notes->insert(notes->end(), found_notes.begin(), found_notes.end());
    return outcome(result);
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
