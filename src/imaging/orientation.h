// Turning a raster upright by its EXIF orientation: a plain pixel copy, no resampling.
#pragma once

#include "image_metadata.h"
#include "pixel_size.h"
#include "raster.h"

namespace pixmerle {

// The size after `orientation` is applied to a width x height image (the sides swap for
// the four orientations that turn by 90 degrees). Its own inverse.
constexpr PixelSize oriented_size(int width, int height, Orientation orientation) {
    return swaps_sides(orientation) ? PixelSize{height, width} : PixelSize{width, height};
}

// Makes `raster` (holding pixels as stored) show upright: afterwards its size is
// oriented_size of the old one and every pixel, fourth byte included, has moved to its
// shown place. Upright leaves it untouched. Throws Error(kOutOfResources) when the
// second buffer a turn needs cannot be had; the raster is unchanged then.
void orient_raster(Raster& raster, Orientation orientation);

}  // namespace pixmerle
