// Animated GIF output: version 89a, the first frame's octree palette (254 colours, then
// black, then the transparent index 255) as the global colour table, a NETSCAPE2.0
// extension unless it plays once, and each frame after the first stored as the
// rectangle that changed since the one before, its unchanged pixels transparent and every
// frame left in place (disposal 1), so a viewer shows each frame whole. A frame's changed
// pixels take a local table of their own octree palette where it serves their colours
// measurably better than the global one. Dithering and LZW as in the still writer
// (gif_writer.h).
#pragma once

#include <filesystem>
#include <memory>

#include "codecs/animation.h"

namespace pixmerle {

// Starts the file of `header` (canvas at most 65535 a side: otherwise an ordinary error
// before any file is created). Never replaces an existing file and never leaves a
// partial one.
std::unique_ptr<AnimationWriter> start_gif_animation(const std::filesystem::path& output,
                                                     const AnimationHeader& header);

}  // namespace pixmerle
