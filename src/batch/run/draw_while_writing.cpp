#include "batch/run/draw_while_writing.h"

#include <future>
#include <system_error>
#include <utility>

#include "codecs/final_rows.h"
#include "codecs/output_file.h"
#include "imaging/colour/viewing.h"

namespace pixmerle {

WriteResult draw_while_writing(std::unique_ptr<SourceDecoder> source, const TargetSize& target,
                               Raster& raster, const std::filesystem::path& output,
                               const Codec& writer, WriterOptions options, ColourOutput colours,
                               AlphaResult alpha, const OptionsFromSource& complete) {
    FinalRows final_rows;
    std::future<WriteResult> written;
    bool no_thread = false;
    // Started by the first final rows, once the raster has its size and the source its
    // start. Without a thread to be had, the raster is written once drawn, as any other
    // output.
    const auto start_writer = [&] {
        complete(*source, options);
        WriterOptions drawn = options;
        drawn.final_rows = &final_rows;
        try {
            // The writer's thread hands its output where this thread's writers would.
            written = std::async(std::launch::async,
                                 [&raster, &output, &writer, drawn, hand_off = output_hand_off()] {
                                     const OutputHandOffScope scope(hand_off);
                                     return write_output(writer, raster, output, drawn);
                                 });
        } catch (const std::system_error&) {
            no_thread = true;
        }
    };
    try {
        redraw_for_viewing(
            *source, target.window, target.size(), raster,
            [&](int rows) {
                if (!written.valid() && !no_thread) start_writer();
                final_rows.reach(rows);
            },
            colours, *options.work, alpha, target.turn);
    } catch (...) {
        final_rows.abandon();
        if (written.valid()) written.wait();
        throw;
    }
    // Also a raster without rows, which reports none: the writer's own error for it.
    if (!written.valid()) {
        complete(*source, options);
        source.reset();
        return write_output(writer, raster, output, options);
    }
    source.reset();
    return written.get();
}

}  // namespace pixmerle
