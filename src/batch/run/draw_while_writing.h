// A PNG output whose compression (most of such a job) starts on the top rows while the
// rest are still drawn: for a thread that has cores to spare (writer_threads.h), which
// the drawing alone would leave idle. For as long as the drawing lasts it runs beside the
// writer's threads, one thread over the budget; most of those threads wait for rows then.
#pragma once

#include <filesystem>
#include <memory>

#include "codecs/write_result.h"
#include "imaging/pixels/pixel_size.h"
#include "imaging/pixels/raster.h"
#include "imaging/pixels/source_stream.h"

namespace pixmerle {

// Redraws `source` as redraw_for_viewing does (viewing.h) into `raster` at `shown` and
// writes it as save_image_file writes a PNG (writer_choice.h), on a second thread with
// the calling thread's writer budget. The source is released once drawn. Throws the
// drawing's error when it fails, leaving no file; otherwise the writer's.
WriteResult draw_and_write_png(std::unique_ptr<SourceStream> source, PixelSize shown,
                               Raster& raster, const std::filesystem::path& output);

}  // namespace pixmerle
