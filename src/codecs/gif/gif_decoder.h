// GIF decoding with giflib: the first frame only, on a canvas the size of the logical
// screen (enlarged when the frame reaches past it). Canvas pixels the frame does not
// cover, and pixels of the frame's transparent index, are transparent.
#pragma once

#include <cstdint>
#include <span>

#include "imaging/pixels/image.h"

namespace pixmerle {

inline constexpr int kMaxGifSide = 65535;

// Throws Error(reason) for data that is not a GIF with a complete first frame, and for
// a canvas side above kMaxGifSide.
Image decode_gif(std::span<const std::uint8_t> bytes);

}  // namespace pixmerle
