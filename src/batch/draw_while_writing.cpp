#include "batch/draw_while_writing.h"

#include <future>
#include <utility>

#include "base/file_types.h"
#include "batch/final_rows.h"
#include "batch/writer_choice.h"
#include "batch/writer_threads.h"
#include "imaging/viewing.h"

namespace pixmerle {

WriteResult draw_and_write_png(std::unique_ptr<SourceStream> source, PixelSize shown,
                               Raster& raster, const std::filesystem::path& output) {
    FinalRows final_rows;
    std::future<WriteResult> written;
    const int threads = writer_threads();
    // Started by the first final rows, once the raster has its size.
    const auto start_writer = [&] {
        written = std::async(std::launch::async, [&raster, &output, &final_rows, threads] {
            const WriterThreadsScope scope(threads);
            return save_png_as_drawn(raster, output, final_rows);
        });
    };
    try {
        redraw_for_viewing(*source, shown, raster, [&](int rows) {
            if (!written.valid()) start_writer();
            final_rows.reach(rows);
        });
    } catch (...) {
        final_rows.abandon();
        if (written.valid()) written.wait();
        throw;
    }
    source.reset();
    // A raster without rows reports none: the writer's own error for it.
    if (!written.valid()) return save_image_file(ImageFormat::Png, &raster, output);
    return written.get();
}

}  // namespace pixmerle
