#include "batch/run/image_pipeline.h"

#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/path_text.h"
#include "batch/batch_texts.h"
#include "batch/run/draw_while_writing.h"
#include "batch/run/output_path.h"
#include "batch/run/photo_facts.h"
#include "batch/run/redraw_animation.h"
#include "batch/run/size_limit.h"
#include "codecs/open_source.h"
#include "codecs/output_file.h"
#include "codecs/registry.h"
#include "codecs/source_file.h"
#include "codecs/writer_errors.h"
#include "imaging/colour/viewing.h"

namespace pixmerle {
namespace {

// The output would hold what the source holds: every block and its colours kept, the rule leaves
// the image, never enlarged, uncut and unturned at its `own` size, and the source's content is of
// the writer's format (a PNG named .jpg is drawn as a JPEG); a size limit or a chosen coding asks
// for an encode of its own. Without kept transparency a source's alpha is laid over white, so a
// format that can hold alpha is copied only with transparency kept (that the source has none is
// known only once it is decoded). The one test of the copy: the run copies what this passes and the
// dry run plans it as a copy.
bool left_as_it_is(const PreparedImage& image, const ResizeRule& rule, PixelSize own) {
    const ImageSettings& settings = image.settings;
    const bool alpha_as_it_is = settings.keep_transparency ||
                                !reads(*image.writer, kAlphaOption) ||
                                (image.source && image.source->declares_opaque());
    return settings.metadata == MetadataChoice::Keep && settings.keep_colours && rule.no_enlarge &&
           !image.target.window && image.target.turn == Orientation::Upright &&
           image.target.size() == own && !settings.size_limit &&
           settings.encode == EncodeSettings{} && alpha_as_it_is &&
           content_format(image.source_path) == image.writer->format;
}

// The target of the rule for an upright image of `shown` pixels turned as `settings` say.
TargetSize turned_target(const ResizeRule& rule, PixelSize shown, const ImageSettings& settings) {
    const Orientation turn = turn_of(settings);
    const PixelSize turned = oriented_size(shown.width, shown.height, turn);
    TargetSize target = compute_target_size(rule, turned.width, turned.height);
    target.turn = turn;
    return target;
}

}  // namespace

PreparedImage prepare_image(const std::filesystem::path& source, std::filesystem::path output,
                            const ResizeRule& rule, const ImageSettings& settings) {
    PreparedImage image;
    image.output = std::move(output);
    image.unnumbered_name = utf8_from_path(image.output.filename());
    image.settings = settings;
    image.taken = output_name_taken(image.output);
    if (!image.taken) open_image(image, source, rule);
    return image;
}

void open_image(PreparedImage& image, const std::filesystem::path& source, const ResizeRule& rule) {
    image.source_path = source;
    const std::optional<ImageFormat> format =
        output_format_for(source, image.settings.output_format);
    if (!format) {
        throw Error(std::string(texts::kUnknownExtension) + "\"" +
                    utf8_from_path(source.filename()) + "\"");
    }
    image.writer = &codec_for(*format);
    std::unique_ptr<AnimationReader> animation = open_animation_source(source);
    if (animation && animation->header().frame_count > 1) {
        // Under a size limit only a still output is weighed and fitted: the first frame.
        if (image.settings.keep_animations && image.writer->start_animation != nullptr &&
            !image.settings.size_limit) {
            const AnimationHeader& header = animation->header();
            try {
                require_composable(header);
            } catch (const Error& error) {
                throw decode_error(source, error);
            }
            image.target = turned_target(rule, {header.width, header.height}, image.settings);
            image.copies_source = left_as_it_is(image, rule, {header.width, header.height});
            image.animation = std::move(animation);
            return;
        }
        image.first_frame_only = true;
    }
    animation.reset();
    image.source = open_source(source);
    const PixelSize shown = shown_size(*image.source);
    image.target = turned_target(rule, shown, image.settings);
    image.copies_source = !image.first_frame_only && left_as_it_is(image, rule, shown);
}

namespace {

// The metadata and profile an output of `writer` embeds, edited for `target`; its
// damaged blocks added to `notes`.
void gather_metadata(const SourceStream& source, const std::filesystem::path& source_path,
                     const ImageSettings& settings, ColourOutput colours, PixelSize target,
                     OutputMetadata& metadata, std::vector<std::string>& notes) {
    const ImageMetadata& found = source.metadata();
    MetadataBlocks blocks = found.blocks;
    if (settings.metadata != MetadataChoice::Remove && blocks.exif.empty())
        blocks.exif = exif_on_request(source_path, notes);
    EditedMetadata edited = edit_for_output(blocks, settings.metadata, target.width, target.height);
    metadata.blocks = std::move(edited.blocks);
    for (const std::string& block : edited.damaged) notes.push_back(block + " left out: damaged");
    notes.insert(notes.end(), edited.too_large.begin(), edited.too_large.end());
    if (!edited.too_large_exif_tags.empty()) {
        std::string note = "EXIF tags left out: too large:";
        for (const std::string& tag : edited.too_large_exif_tags) note += " " + tag;
        notes.push_back(std::move(note));
    }
    const std::span<const std::uint8_t> profile = kept_profile(found, colours);
    metadata.icc_profile.assign(profile.begin(), profile.end());
}

// Between an image's writer and its thread's hand-off: what the finished output needs
// before it is handed over. It gets its source's file date, and the notes gathered while
// it was made are told to the caller's list, so whoever names it can tell them. Without a
// hand-off behind it, it names the output itself.
class FinishedOutput final : public OutputHandOff {
  public:
    FinishedOutput(std::vector<std::string>* notes, const OutputMetadata& metadata)
        : notes_(notes), metadata_(metadata), next_(output_hand_off()) {}

    // The output takes the modification time of the file at `source`.
    void date_from(const std::filesystem::path& source) {
        std::error_code error;
        date_ = std::filesystem::last_write_time(source, error);
        if (error) {
            date_.reset();
            found_.push_back(date_not_set(error));
        }
    }

    // What the output could not keep, as it is found.
    std::vector<std::string>& found() { return found_; }

    void take(OutputFile file) override {
        if (date_) {
            if (const std::error_code error = file.set_modified_time(*date_))
                found_.push_back(date_not_set(error));
        }
        tell_notes();
        if (next_ != nullptr) {
            next_->take(std::move(file));
        } else {
            named_ = file.sync_and_link();
        }
    }

    // The writer's `result`, with the name this gave the output where it handed it here.
    WriteResult finished(WriteResult result) {
        tell_notes();
        return result == WriteResult::Handed && named_ ? *named_ : result;
    }

  private:
    static std::string date_not_set(const std::error_code& error) {
        return "file date not set: " + error.message();
    }

    void tell_notes() {
        if (told_ || notes_ == nullptr) return;
        told_ = true;
        notes_->insert(notes_->end(), found_.begin(), found_.end());
        notes_->insert(notes_->end(), metadata_.left_out.begin(), metadata_.left_out.end());
    }

    std::vector<std::string>* notes_;
    const OutputMetadata& metadata_;
    OutputHandOff* next_;
    std::optional<std::filesystem::file_time_type> date_;
    std::vector<std::string> found_;
    std::optional<WriteResult> named_;
    bool told_ = false;
};

// The source's own bytes as the output, under `options`' next names and work.
WriteResult copy_source(const PreparedImage& image, const WriterOptions& options) {
    SourceFile file(image.source_path);
    const std::vector<std::uint8_t> bytes = file.read_all();
    const OutputPlaceScope place(options);
    return write_whole_file(image.output, bytes, *options.work);
}

// The smallest output that its size limit allows, redrawn smaller from the source file as
// often as that takes (the rule's window of it, if any, at each smaller size), its embedded
// metadata stating each size tried.
WriteResult write_within_limit(PreparedImage& image, Raster& raster, const WriterOptions& options,
                               ColourOutput colours, AlphaResult alpha, std::string* note) {
    const SizeLimit& limit = *image.settings.size_limit;
    const std::string name = utf8_from_path(image.source_path.filename());
    const auto redraw_at = [&](PixelSize size) {
        const std::unique_ptr<SourceDecoder> source = open_source(image.source_path);
        redraw_for_viewing(*source, image.target.window, size, raster, {}, colours, *options.work,
                           alpha, image.target.turn);
        if (options.metadata != nullptr) {
            // The blocks as edited for the rule's size, made true of this one: the edit
            // leaves what it already made upright and filtered as it is, and sets the size.
            options.metadata->blocks =
                edit_for_output(options.metadata->blocks, image.settings.metadata, size.width,
                                size.height)
                    .blocks;
        }
    };
    const FittedOutput fitted =
        fit_to_limit(*image.writer, options, limit, raster, redraw_at, name);
    // The whole path, as the error lines have it: camera folders repeat names.
    if (fitted.reduced && note != nullptr)
        *note = reduced_note(utf8_from_path(image.source_path), fitted, limit.max_bytes);
    // The file goes on to the numbered names, as a writer's would.
    const OutputPlaceScope place(options);
    return with_error_prefix(
        [&] { return write_whole_file(image.output, fitted.bytes, *options.work); });
}

}  // namespace

ImageOutcome draw_and_write(PreparedImage image, Raster& raster, const ImageWork& work,
                            std::vector<std::string>* notes, std::string* reduced) {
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
    const ImageSettings& settings = image.settings;
    WriterOptions options;
    options.work = &work;
    options.folder = image.folder;
    if (settings.naming.if_exists == IfExists::Number)
        options.next_name = numbered_names(image.output.parent_path(),
                                           std::move(image.unnumbered_name), image.number);
    OutputMetadata metadata;
    FinishedOutput finished(notes, metadata);
    if (settings.keep_file_date) finished.date_from(image.source_path);
    const OutputHandOffScope scope(&finished);
    if (image.copies_source) return outcome(finished.finished(copy_source(image, options)));
    const AlphaResult alpha = settings.keep_transparency && reads(writer, kAlphaOption)
                                  ? AlphaResult::Straight
                                  : AlphaResult::OverWhite;
    if (image.animation) {
        // The animation's writer starts its output itself, under the same next names.
        const OutputPlaceScope place(options);
        return outcome(finished.finished(redraw_animation(
            *image.animation, image.target, raster, image.output, writer, settings.encode, alpha)));
    }

    const ColourOutput colours = settings.keep_colours && writer.carries_metadata
                                     ? ColourOutput::SourceColours
                                     : ColourOutput::Srgb;
    const bool embeds = writer.carries_metadata &&
                        (settings.metadata != MetadataChoice::Remove || settings.keep_colours);
    const auto complete = [&](const SourceStream& source, WriterOptions& options) {
        if (!embeds) return;
        gather_metadata(source, image.source_path, settings, colours, image.target.size(), metadata,
                        finished.found());
        options.metadata = &metadata;
    };
    options.lossless_source = image.source->lossless_coding();
    options.encode = settings.encode;
    const auto complete_all = [&](const SourceStream& source, WriterOptions& options) {
        complete(source, options);
        // Once the source has started, its layout says whether it has alpha to keep.
        options.alpha = alpha == AlphaResult::Straight && !source.layout().opaque;
    };
    WriteResult result;
    if (writer.writes_as_drawn && options.threads > 1 && !settings.size_limit) {
        result = draw_while_writing(std::move(image.source), image.target, raster, image.output,
                                    writer, options, colours, alpha, complete_all);
    } else {
        redraw_for_viewing(*image.source, image.target.window, image.target.size(), raster, {},
                           colours, work, alpha, image.target.turn);
        complete_all(*image.source, options);
        image.source.reset();
        result = settings.size_limit
                     ? write_within_limit(image, raster, options, colours, alpha, reduced)
                     : write_output(writer, raster, image.output, options);
    }
    return outcome(finished.finished(result));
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
