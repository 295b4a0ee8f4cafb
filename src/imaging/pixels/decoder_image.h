// Allocation and alpha bookkeeping shared by the decoders.
#pragma once

#include <cstdint>

#include "imaging/pixels/image.h"

namespace pixmerle {

// Throws Error when a width x height image may not be decoded: a side below 1, or more
// than kMaxPixels pixels. Decoders call it as soon as the header gives the size.
void require_decodable_size(std::int64_t width, std::int64_t height);

// A width x height image with every byte zero (transparent black), `opaque` false.
// Checks the size first (require_decodable_size); Error(kOutOfResources) when the
// allocation fails.
Image make_image(std::int64_t width, std::int64_t height);

// True when every alpha byte of `image` is 255.
bool every_alpha_opaque(const Image& image);

// True when every alpha byte of `image` is 0.
bool every_alpha_clear(const Image& image);

}  // namespace pixmerle
