// A decoded source image: 8-bit B, G, R, A per pixel (straight, not premultiplied alpha),
// rows top-down, stride 4 x width. `opaque` is true when every alpha is 255, so the
// resampler can skip premultiplication. `metadata` tells how the pixels are meant to be
// shown (orientation, colour profile).
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/pixels/image_metadata.h"

namespace pixmerle {

struct Image {
    int width = 0;
    int height = 0;
    bool opaque = true;
    std::vector<std::uint8_t> bgra;  // width x height x 4 bytes
    ImageMetadata metadata = {};
};

}  // namespace pixmerle
