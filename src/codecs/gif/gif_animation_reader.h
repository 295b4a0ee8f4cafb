// Animated GIF reading with giflib, one frame at a time from the file: a first pass
// counts the complete frames (their pixel data skipped, not decoded) and reads the loop
// count of a NETSCAPE2.0 (or ANIMEXTS1.0) extension; then each frame is decoded and
// composed as a browser shows it; a frame whose LZW code size is above 8, which giflib
// refuses, is decoded by LzwDecoder, as in the still decoder. The canvas is the logical
// screen, enlarged when the first frame reaches past it (as the still decoder's); later
// frames are clipped to it. It starts transparent; each frame's pixels, but those of its
// transparent index, are drawn over it; then its disposal applies before the next: 2
// clears its rectangle to transparent, 3 restores the canvas as it was before the frame.
#pragma once

#include <memory>

#include "codecs/animation.h"
#include "codecs/source_file.h"

namespace pixmerle {

// Throws the still decoder's errors (gif_decoder.h) for a file whose first frame cannot
// be read. Frames after the first that end early are left out of the count; a frame that
// is counted but cannot be decoded throws from next().
std::unique_ptr<AnimationReader> open_gif_animation(SourceFile file);

}  // namespace pixmerle
