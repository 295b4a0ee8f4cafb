// An output whose writer (a codec that writes_as_drawn: PNG, whose compression is most of
// such a job) starts on the top rows while the rest are still drawn: for a thread that
// has cores to spare (writer_threads.h), which the drawing alone would leave idle. For as
// long as the drawing lasts it runs beside the writer's threads, one thread over the
// budget; most of those threads wait for rows then.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "batch/rule/target_size.h"
#include "codecs/codec.h"
#include "imaging/colour/viewing.h"
#include "imaging/pixels/raster.h"
#include "imaging/resample/resample.h"

namespace pixmerle {

// Completes a writer's options from its source once the source has started (its
// metadata then whole, its layout known), just before the writer starts.
using OptionsFromSource = std::function<void(const SourceStream& source, WriterOptions& options)>;

// Redraws `source` as redraw_for_viewing does (viewing.h, with `colours`, its alpha as
// `alpha` says) into `raster` at `target` and writes it with `writer` on a second thread,
// with `options` (their final_rows set here, the rest completed by `complete`: their alpha
// when the source has any to keep). The source is released once drawn. Throws the
// drawing's error when it fails, leaving no file; otherwise the writer's. Both halves tell
// and look at `*options.work` (image_work.h): a stop throws WorkStopped once both have
// given up.
WriteResult draw_while_writing(std::unique_ptr<SourceDecoder> source, const TargetSize& target,
                               Raster& raster, const std::filesystem::path& output,
                               const Codec& writer, WriterOptions options, ColourOutput colours,
                               AlphaResult alpha, const OptionsFromSource& complete);

}  // namespace pixmerle
