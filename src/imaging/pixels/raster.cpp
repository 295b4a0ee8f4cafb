/*
 * Resizes the raster by filling a new white buffer of the new size, copying the top-left rows both
 * sizes share into it, then swapping it in.
 */
#include "imaging/pixels/raster.h"

#include <algorithm>
#include <cstring>

#include "base/error.h"
#include "base/pixel_limits.h"
#include "imaging/pixels/large_buffer.h"

namespace pixmerle {

Raster::Raster() { set_size(kInitialSide, kInitialSide); }

void Raster::set_size(int width, int height) {
    if (width == width_ && height == height_) return;
    if (!pixels_within_limit(width, height)) throw Error(kOutOfResources);

    const std::size_t new_stride = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> resized;
    fill_new_buffer(resized, new_stride * static_cast<std::size_t>(height), kWhite);

    // Width 100 to 50 keeps 200 bytes of each row; a 0 width keeps none and skips the copy.
    const std::size_t kept_bytes = std::min(new_stride, stride());
    const int kept_rows = std::min(height, height_);
    for (int y = 0; y < kept_rows && kept_bytes > 0; ++y)
        std::memcpy(resized.data() + static_cast<std::size_t>(y) * new_stride, row(y), kept_bytes);

    // Assigned only after every allocation has succeeded, so a throw leaves the raster as it was.
    pixels_ = std::move(resized);
    width_ = width;
    height_ = height;
}

void Raster::fill_white() { std::fill(pixels_.begin(), pixels_.end(), kWhite); }

}  // namespace pixmerle
