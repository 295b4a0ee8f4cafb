// Animated GIF output: version 89a, the first frame's fitted palette (palette_fit.h: the
// octree's colours refined, as few as keep a drawing all but exact, up to 254, then black,
// then the transparent index) as the global colour table, each table the
// least power of two that holds it (LZW's minimum code size follows), a NETSCAPE2.0
// extension unless it plays once, and each frame after the first stored as the rectangle
// that changed since the one before, its unchanged pixels transparent and every frame left
// in place (disposal 1), so a viewer shows each frame whole. A frame's changed pixels take
// a local table of their own octree palette where it serves their colours measurably
// better than the global one and saves more error than its bytes are worth. Dithering as
// in the still writer (gif_writer.h), except that errors of at most 10 a channel are not
// diffused, so areas the palette nearly holds stay flat.
//
// With kept transparency the frames' fourth byte is straight alpha: the pixels the GIF
// cannot show (is_shown_in_gif) take the transparent index, which every frame names, and a
// frame before one that hides pixels it shows is cleared afterwards (disposal 2), its
// rectangle grown to hold them, the next frame drawing again what stays shown there.
#pragma once

#include <filesystem>
#include <memory>

#include "codecs/animation.h"

namespace pixmerle {

// Starts the file of `header` (canvas at most 65535 a side: otherwise an ordinary error
// before any file is created), with kept transparency when `alpha`. Never replaces an
// existing file and never leaves a partial one. Each frame reaches the file when the next
// one is added, the last at finish().
std::unique_ptr<AnimationWriter> start_gif_animation(const std::filesystem::path& output,
                                                     const AnimationHeader& header,
                                                     bool alpha = false);

}  // namespace pixmerle
