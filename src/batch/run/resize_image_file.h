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
#include "imaging/pixels/raster.h"

namespace pixmerle {

enum class ImageOutcome {
    Written,  // the output file now exists
    Skipped,  // a file of the output name was there first (before or during the write)
};

struct PreparedImage {
    std::filesystem::path source_path;
    std::filesystem::path output;
    bool taken = false;  // the output name is taken: nothing below was looked at
    const Codec* writer = nullptr;
    std::unique_ptr<SourceDecoder> source;
    TargetSize target;
    ImageSettings settings;
};

// The output name is looked at before the source is opened, so a re-run over the same
// images decodes nothing it will not write. `settings` travel with the image to its
// writer. Throws Error on any failure: an unknown
// extension (naming the file), the source's open error (decode.h), the target size's.
// `output`: the source's output name (output_path.h).
PreparedImage prepare_image(const std::filesystem::path& source, std::filesystem::path output,
                            const ResizeRule& rule, const ImageSettings& settings);

// Draws and writes a prepared image whose name was free, into `raster` (the caller's
// working raster, reused from image to image). The source lives only while it is drawn.
// With its settings, the output keeps the source's metadata, colours and file date.
// Throws Error: the decoder's or the writer's. What the output could not keep is never
// an error: each such fact is added to `notes` ("EXIF left out: damaged", "file date not
// set: <reason>").
ImageOutcome draw_and_write(PreparedImage image, Raster& raster,
                            std::vector<std::string>* notes = nullptr);

// Both halves in one, for the output that output_path_for names: Skipped for a taken name.
ImageOutcome resize_image_file(const std::filesystem::path& source,
                               std::string_view output_dir_text, const ResizeRule& rule,
                               Raster& raster, const ImageSettings& settings = {});

}  // namespace pixmerle
