#include "batch/run/redraw_animation.h"

#include "imaging/pixels/row_source.h"

namespace pixmerle {

WriteResult redraw_animation(AnimationReader& animation, const TargetSize& target, Raster& raster,
                             const std::filesystem::path& output, const Codec& writer,
                             const EncodeSettings& encode, AlphaResult alpha) {
    AnimationHeader header = animation.header();
    header.width = target.width;
    header.height = target.height;
    WriterOptions options;
    options.lossless_source = animation.lossless_coding();
    options.encode = encode;
    options.alpha = alpha == AlphaResult::Straight;
    const std::unique_ptr<AnimationWriter> frames = writer.start_animation(output, header, options);
    raster.set_size(target.width, target.height);
    AnimationFrame frame;
    while (animation.next(frame)) {
        ImageRows rows(*frame.canvas);
        if (target.window) {
            redraw(rows, *target.window, raster, {}, ImageWork::unwatched(), alpha);
        } else {
            redraw(rows, raster, {}, ImageWork::unwatched(), alpha);
        }
        frames->add(raster, frame.delay_ms);
    }
    return frames->finish();
}

}  // namespace pixmerle
