/*
 * Checks an animation's header against kMaxComposedPixels before any frame is composed, and throws
 * an Error that names the frame count and the canvas size.
 */
#include "codecs/animation.h"

#include <string>

#include "base/error.h"

namespace pixmerle {

void require_composable(const AnimationHeader& header) {
    const auto canvas =
        static_cast<std::uint64_t>(header.width) * static_cast<std::uint64_t>(header.height);
    const auto frames = static_cast<std::uint64_t>(header.frame_count);
    // Dividing instead of multiplying keeps the test from overflowing, and a zero-area canvas
    // passes. A 1000 x 1000 canvas allows up to 2147 frames.
    if (canvas == 0 || frames <= kMaxComposedPixels / canvas) return;
    throw Error("Animation too large: " + std::to_string(frames) + " frames of " +
                std::to_string(header.width) + " x " + std::to_string(header.height) +
                " pixels exceed 2^31 composed pixels");
}

}  // namespace pixmerle
