// The high-quality bicubic redraw: the whole source scaled into the whole raster with a
// separable Keys cubic (a = -0.5) whose support widens with the reduction factor,
// centres aligned, weights normalised per output pixel in fixed point, edges clamped,
// premultiplied alpha, composited over white. Every raster pixel is written; the fourth
// byte becomes 255.
#pragma once

#include "image.h"
#include "raster.h"

namespace pixmerle {

void redraw(const Image& source, Raster& target);

}  // namespace pixmerle
