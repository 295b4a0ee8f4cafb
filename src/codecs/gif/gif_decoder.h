// GIF decoding with giflib: the first frame only, on a canvas the size of the logical
// screen (enlarged when the frame reaches past it). Canvas pixels the frame does not
// cover, and pixels of the frame's transparent index, are transparent.
#pragma once

#include <cstdint>
#include <span>

#include "codecs/source_file.h"
#include "codecs/whole_image_decoder.h"
#include "imaging/pixels/image.h"

namespace pixmerle {

inline constexpr int kMaxGifSide = 65535;

// Throws Error(reason) for data that is not a GIF with a complete first frame, and for
// a canvas side above kMaxGifSide.
Image decode_gif(std::span<const std::uint8_t> bytes);

// The header of `file`, read by giflib up to the first frame's pixels: the canvas that
// decode_gif gives and its decode_need. Throws decode_gif's errors for what it reads, the
// canvas size checks included. Leaves the file at its start.
WholeImageHeader gif_header(SourceFile& file);

}  // namespace pixmerle
