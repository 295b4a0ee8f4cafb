#include "batch/run/redraw_animation.h"

#include "imaging/resample/resample.h"

namespace pixmerle {

WriteResult redraw_animation(AnimationReader& animation, PixelSize target, Raster& raster,
                             const std::filesystem::path& output, const Codec& writer) {
    AnimationHeader header = animation.header();
    header.width = target.width;
    header.height = target.height;
    WriterOptions options;
    options.lossless_source = animation.lossless_coding();
    const std::unique_ptr<AnimationWriter> frames = writer.start_animation(output, header, options);
    raster.set_size(target.width, target.height);
    AnimationFrame frame;
    while (animation.next(frame)) {
        redraw(*frame.canvas, raster);
        frames->add(raster, frame.delay_ms);
    }
    return frames->finish();
}

}  // namespace pixmerle
