// Turning a raster upright by its EXIF orientation: a plain pixel copy, no resampling.
#pragma once

#include "imaging/pixels/image_metadata.h"
#include "imaging/pixels/pixel_size.h"
#include "imaging/pixels/raster.h"
#include "imaging/pixels/source_window.h"

namespace pixmerle {

// The size after `orientation` is applied to a width x height image (the sides swap for
// the four orientations that turn by 90 degrees). Its own inverse.
constexpr PixelSize oriented_size(int width, int height, Orientation orientation) {
    return swaps_sides(orientation) ? PixelSize{height, width} : PixelSize{width, height};
}

// The orientation that shows what `first` shows, then turned by `second`: `second`
// applied to the image `first` makes upright, in one step (an EXIF turn followed by the
// user's rotation or mirror).
Orientation followed_by(Orientation first, Orientation second);

// Where `shown_window`, a window of the upright image of `shown` pixels, lies in the
// image as stored with `orientation`: the window a redraw as stored must cut so that,
// once turned upright, it shows `shown_window`.
SourceWindow stored_window(const SourceWindow& shown_window, PixelSize shown,
                           Orientation orientation);

// Writes `stored` turned upright into `upright`, which is sized to oriented_size of
// `stored` first (Raster::set_size: no allocation when it already has that size). Every
// pixel, fourth byte included, lands on its shown place. Throws what set_size throws.
void orient_into(const Raster& stored, Orientation orientation, Raster& upright);

// Makes `raster` (holding pixels as stored) show upright in place: afterwards its size is
// oriented_size of the old one and every pixel, fourth byte included, has moved to its
// shown place. Upright leaves it untouched. Throws Error(kOutOfResources) when the
// second buffer a turn needs cannot be had; the raster is unchanged then.
void orient_raster(Raster& raster, Orientation orientation);

}  // namespace pixmerle
