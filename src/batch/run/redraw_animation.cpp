/*
 * Streams an animation frame by frame. The writer is started with the source's header resized to
 * the target. Each composed frame is then redrawn into the drawing buffer, turned into the shared
 * raster when needed, and added with its delay before the next frame is read. The writer's
 * finish() gives the result.
 */
#include "batch/run/redraw_animation.h"

#include <optional>

#include "imaging/colour/orientation.h"
#include "imaging/pixels/row_source.h"

namespace pixmerle {

WriteResult redraw_animation(AnimationReader& animation, const TargetSize& target, Raster& raster,
                             const std::filesystem::path& output, const Codec& writer,
                             const EncodeSettings& encode, AlphaResult alpha) {
    // A copy, so the reader's own header keeps the source's canvas size, which is read again
    // below.
    AnimationHeader header = animation.header();
    header.width = target.width;
    header.height = target.height;
    WriterOptions options;
    options.lossless_source = animation.lossless_coding();
    options.encode = encode;
    options.alpha = alpha == AlphaResult::Straight;
    const std::unique_ptr<AnimationWriter> frames = writer.start_animation(output, header, options);
    // A turned output is drawn unturned, then turned into `raster`.
    const bool turned = target.turn != Orientation::Upright;
    const PixelSize drawn_size = oriented_size(target.width, target.height, target.turn);
    Raster unturned;
    Raster& drawn = turned ? unturned : raster;
    drawn.set_size(drawn_size.width, drawn_size.height);
    // The window is given in the shown, turned canvas, so it is mapped back to the stored canvas
    // using the canvas size as turned.
    const AnimationHeader& canvas = animation.header();
    std::optional<SourceWindow> window;
    if (target.window)
        window = stored_window(
            *target.window, oriented_size(canvas.width, canvas.height, target.turn), target.turn);
    AnimationFrame frame;
    while (animation.next(frame)) {
        ImageRows rows(*frame.canvas);
        if (window) {
            redraw(rows, *window, drawn, {}, ImageWork::unwatched(), alpha);
        } else {
            redraw(rows, drawn, {}, ImageWork::unwatched(), alpha);
        }
        // The same raster is overwritten for every frame, so add() must take what it needs before
        // the next frame is drawn.
        if (turned) orient_into(unturned, target.turn, raster);
        frames->add(raster, frame.delay_ms);
    }
    return frames->finish();
}

}  // namespace pixmerle
