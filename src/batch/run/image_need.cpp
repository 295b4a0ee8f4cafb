#include "batch/run/image_need.h"

#include <algorithm>

namespace pixmerle {

std::uint64_t image_need(const PreparedImage& image) {
    constexpr std::uint64_t kRasterBytesPerPixel = 4;
    const std::uint64_t target = static_cast<std::uint64_t>(image.target.width) *
                                 static_cast<std::uint64_t>(image.target.height);
    if (image.animation) {
        // Each frame is drawn and handed over while the reader keeps its canvases and the
        // writer its state.
        const WriterNeed writer = image.writer->animation_writer_need;
        return target * (kRasterBytesPerPixel + writer.per_pixel) + writer.fixed +
               image.animation->decode_need();
    }
    const std::uint64_t decode = image.source->decode_need();
    const WriterNeed writer = image.writer->writer_need;
    // Whether the source has alpha is known only once it starts: kept transparency counts
    // the alpha writer's need for every source.
    const bool alpha =
        image.settings.keep_transparency && reads(*image.writer, kAlphaOption);
    const std::uint64_t writing =
        target * (writer.per_pixel + (alpha ? writer.per_alpha_pixel : 0)) + writer.fixed;
    const std::uint64_t beside_raster =
        image.writer->writes_as_drawn ? decode + writing : std::max(decode, writing);
    return target * kRasterBytesPerPixel + beside_raster;
}

}  // namespace pixmerle
