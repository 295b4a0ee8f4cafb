#include "batch/run/redraw_animation.h"

#include "imaging/resample/resample.h"

namespace pixmerle {

WriteResult redraw_animation(AnimationReader& animation, const TargetSize& target, Raster& raster,
                             const std::filesystem::path& output, const Codec& writer,
                             const EncodeSettings& encode) {
    AnimationHeader header = animation.header();
    header.width = target.width;
    header.height = target.height;
    WriterOptions options;
    options.lossless_source = animation.lossless_coding();
    options.encode = encode;
    const std::unique_ptr<AnimationWriter> frames = writer.start_animation(output, header, options);
    raster.set_size(target.width, target.height);
    AnimationFrame frame;
    while (animation.next(frame)) {
        if (target.window) {
            redraw(*frame.canvas, *target.window, raster);
        } else {
            redraw(*frame.canvas, raster);
        }
        frames->add(raster, frame.delay_ms);
    }
    return frames->finish();
}

}  // namespace pixmerle
