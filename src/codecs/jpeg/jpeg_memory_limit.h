// How much memory libjpeg may take for one image: sized from the image itself, so a
// valid large image decodes and a small file cannot claim gigabytes.
#pragma once

#include <cstdint>
#include <span>

namespace pixmerle {

struct JpegSampling {
    int horizontal = 1;  // the component's sampling factors, 1 to 4
    int vertical = 1;
};

// The limit for a `width` x `height` image with these components: the whole-image
// coefficient buffers of a progressive or multi-scan decode (every component's blocks,
// rounded up to whole MCUs, 64 coefficients of 2 bytes each) plus the row buffers of the
// sampling, colour and output stages. Never more than an image at the pixel limit with
// four full-resolution components needs.
std::int64_t libjpeg_memory_limit(std::uint32_t width, std::uint32_t height,
                                  std::span<const JpegSampling> components);

}  // namespace pixmerle
