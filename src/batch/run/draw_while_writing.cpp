#include "batch/run/draw_while_writing.h"

#include <future>
#include <system_error>
#include <utility>

#include "base/file_types.h"
#include "codecs/final_rows.h"
#include "codecs/writer_choice.h"
#include "codecs/writer_threads.h"
#include "imaging/colour/viewing.h"

namespace pixmerle {

WriteResult draw_and_write_png(std::unique_ptr<SourceStream> source, PixelSize shown,
                               Raster& raster, const std::filesystem::path& output) {
    FinalRows final_rows;
    std::future<WriteResult> written;
    bool no_thread = false;
    const int threads = writer_threads();
    // Started by the first final rows, once the raster has its size. Without a thread to
    // be had, the raster is written once drawn, as any other output.
    const auto start_writer = [&] {
        try {
            written = std::async(std::launch::async, [&raster, &output, &final_rows, threads] {
                const WriterThreadsScope scope(threads);
                return save_png_as_drawn(raster, output, final_rows);
            });
        } catch (const std::system_error&) {
            no_thread = true;
        }
    };
    try {
        redraw_for_viewing(*source, shown, raster, [&](int rows) {
            if (!written.valid() && !no_thread) start_writer();
            final_rows.reach(rows);
        });
    } catch (...) {
        final_rows.abandon();
        if (written.valid()) written.wait();
        throw;
    }
    source.reset();
    // Also a raster without rows, which reports none: the writer's own error for it.
    if (!written.valid()) return save_image_file(ImageFormat::Png, &raster, output);
    return written.get();
}

}  // namespace pixmerle
