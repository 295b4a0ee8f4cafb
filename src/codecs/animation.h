// Animations, read and written one frame at a time so that neither end ever holds more
// than a canvas or two: a reader composes each frame onto the full canvas as a viewer
// shows it (frame rectangles, disposal, blending, transparency), a writer takes the
// redrawn canvases in order. A codec whose format holds animations offers both
// (codec.h: open_animation, start_animation); the others leave them null.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "codecs/write_result.h"
#include "imaging/pixels/image.h"
#include "imaging/pixels/raster.h"

namespace pixmerle {

struct AnimationHeader {
    int width = 0;  // the canvas
    int height = 0;
    int frame_count = 0;
    // How often a viewer plays it through: 0 for ever. (A GIF's loop extension counts the
    // plays after the first, a WebP's every play; a GIF without one plays once.)
    int plays = 1;
};

// One composed frame: the whole canvas (straight alpha, as Image holds it) and how long
// it stays, in milliseconds.
struct AnimationFrame {
    const Image* canvas = nullptr;
    int delay_ms = 0;
};

class AnimationReader {
  public:
    virtual ~AnimationReader() = default;

    // Known once opened: the frames are counted before any is decoded.
    virtual const AnimationHeader& header() const = 0;

    // Peak bytes the reader holds while it decodes (its canvases, the file's bytes where
    // it reads them whole, its library's buffers).
    virtual std::uint64_t decode_need() const = 0;

    // Every frame is coded without loss in a format that also has a lossy coding.
    virtual bool lossless_coding() const { return false; }

    // The next frame, composed; false after the last. The canvas stays valid until the
    // next call. Throws Error(reason) for a frame that cannot be decoded.
    virtual bool next(AnimationFrame& frame) = 0;
};

class AnimationWriter {
  public:
    virtual ~AnimationWriter() = default;

    // Appends a frame: `frame` has the size the writer was started with.
    virtual void add(const Raster& frame, int delay_ms) = 0;

    // Puts the finished file at its name (output_file.h: never over an existing file,
    // never a partial one). Without finish() nothing is left behind.
    virtual WriteResult finish() = 0;
};

// At most this many pixels composed over a whole animation (frames x canvas), so that a
// small file of countless frames cannot keep a run busy for hours.
inline constexpr std::uint64_t kMaxComposedPixels = std::uint64_t{1} << 31;

// Throws Error naming the frames and the canvas when `header` exceeds kMaxComposedPixels.
void require_composable(const AnimationHeader& header);

}  // namespace pixmerle
