// Animated WebP with libwebp: its animation decoder composes each frame onto the canvas
// (frame rectangles, blending, disposal), its animation encoder chooses keyframes and
// blending. The file is read whole, as the still decoder reads it.
#pragma once

#include <filesystem>
#include <memory>

#include "codecs/animation.h"
#include "codecs/source_file.h"
#include "codecs/webp/webp_encoding.h"

namespace pixmerle {

// The demuxer counts the frames and reads the canvas and loop count; a still file is one
// frame. lossless_coding() when every frame is VP8L. Throws the still decoder's errors
// (webp_decoder.h) for data that is not WebP; next() throws for a frame that cannot be
// decoded.
std::unique_ptr<AnimationReader> open_webp_animation(SourceFile file);

// An animation of `header`'s size and plays, coded as `coding` asks and configured as the
// still writer is: opaque, or with the frames' fourth byte as straight alpha. A canvas side
// above 16383 is an ordinary error before any file is created. Delays below 1 ms are
// stored as 1 ms, the least the encoder takes. Never replaces an existing file and never
// leaves a partial one.
std::unique_ptr<AnimationWriter> start_webp_animation(const std::filesystem::path& output,
                                                      const AnimationHeader& header,
                                                      const WebpCoding& coding);

}  // namespace pixmerle
