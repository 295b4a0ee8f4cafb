// One image of a batch, the step the window's run and the command line's workers share,
// in two halves so that a run can weigh an image's memory before it lets it start:
// prepare_image skips a taken output name, picks the writer, opens the source
// (its file opened once, its header read) and sizes the target by the rule applied to the
// upright image; draw_and_write then redraws it, turns it upright and into sRGB, and
// writes it.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_types.h"
#include "batch/rule/resize_rule.h"
#include "batch/rule/target_size.h"
#include "batch/run/image_settings.h"
#include "codecs/codec.h"
#include "imaging/pixels/image_work.h"
#include "imaging/pixels/raster.h"

namespace pixmerle {

enum class ImageOutcome {
    Written,  // the output file now exists
    Skipped,  // a file of the output name was there first (before or during the write)
    Handed,   // finished and given to the thread's output hand-off (output_file.h), which
              // names it and tells the outcome
};

struct PreparedImage {
    std::filesystem::path source_path;  // set with the writer, when the source is opened
    std::filesystem::path output;
    // The folder of `output`, held open by the run, where the output is made and named;
    // null: the folder `output` names.
    std::shared_ptr<const HeldFolder> folder;
    bool taken = false;  // the output name is taken: nothing below was looked at
    // With IfExists::Number: the name before numbering and the number `output` has (1: none),
    // where publishing goes on when `output` is taken meanwhile.
    std::string unnumbered_name;
    unsigned number = 1;
    const Codec* writer = nullptr;
    // One of the two: the still source, or the animation kept as one (its canvas sized
    // by the rule).
    std::unique_ptr<SourceDecoder> source;
    std::unique_ptr<AnimationReader> animation;
    // The source is animated but its output will hold its first frame only.
    bool first_frame_only = false;
    TargetSize target;
    ImageSettings settings;
    // Everything kept (metadata, colours), never enlarged, left at its own size, and the
    // source's content of the writer's format: the source's bytes are the output (no
    // generation loss, no growth). Set when the source is opened; the run copies exactly
    // the images a dry run plans as copies.
    bool copies_source = false;

    // The source is open and `target` sized by its header.
    bool sized() const { return source != nullptr || animation != nullptr; }
};

// The output name is looked at before the source is opened, so a re-run over the same
// images decodes nothing it will not write. `settings` travel with the image to its
// writer. A source of more than one frame is kept as an animation when the settings say
// so and the writer's format holds one; the animation's composed pixels are limited
// (kMaxComposedPixels). Throws Error on any failure: an unknown extension (naming the
// file), the source's open error (open_source.h), an animation beyond the limit (open_source.h's
// decoding message), the target size's. `copies_source` is set here.
// `output`: the source's output name (output_path.h).
PreparedImage prepare_image(const std::filesystem::path& source, std::filesystem::path output,
                            const ResizeRule& rule, const ImageSettings& settings);

// The second half of prepare_image, for an image whose output name is settled: picks the
// writer, opens the source and sizes the target. Throws as prepare_image.
void open_image(PreparedImage& image, const std::filesystem::path& source, const ResizeRule& rule);

// Draws and writes a prepared image whose name was free, into `raster` (the caller's
// working raster, reused from image to image), with its settings: the quality chosen, the
// transparency kept where the writer can hold it, a size limit met (size_limit.h; the
// source is then opened again for each smaller size), the source's metadata, colours and
// file date kept. The source lives only while it is drawn. An image whose output would say
// what its source says (PreparedImage::copies_source) is the source's bytes, published as
// any output is. Throws Error: the decoder's, the writer's, or that nothing fits. `work` is
// told the rows drawn and encoded and looked at between them (image_work.h): a stop throws
// WorkStopped, leaving no file. What the output could not keep is never an error: each
// such fact is added to `notes` ("EXIF left out: damaged", "file date not set: <reason>"),
// and when the output had to shrink to fit its limit, `reduced` says so (reduced_note);
// all of them before the finished output goes to the thread's hand-off (output_file.h), so
// whoever names it can tell them.
ImageOutcome draw_and_write(PreparedImage image, Raster& raster,
                            const ImageWork& work = ImageWork::unwatched(),
                            std::vector<std::string>* notes = nullptr,
                            std::string* reduced = nullptr);

// Both halves in one, for the output that output_path_for names: Skipped for a taken name.
ImageOutcome resize_image_file(const std::filesystem::path& source,
                               std::string_view output_dir_text, const ResizeRule& rule,
                               Raster& raster, const ImageSettings& settings = {});

}  // namespace pixmerle
