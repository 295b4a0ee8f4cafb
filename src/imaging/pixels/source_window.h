// The part of a source that a redraw fills its raster with: a rectangle in the source's
// pixel coordinates, its corners fractional where the scale demands, so that a cut and a
// scale are one resampling pass.
#pragma once

#include "imaging/pixels/pixel_size.h"

namespace pixmerle {

struct SourceWindow {
    double left = 0.0;
    double top = 0.0;
    double width = 0.0;
    double height = 0.0;
    bool operator==(const SourceWindow&) const = default;
};

// The whole of a width x height source.
constexpr SourceWindow whole_source(PixelSize size) {
    return {0.0, 0.0, static_cast<double>(size.width), static_cast<double>(size.height)};
}

// `window`, given over a source of `from` pixels, over the same source delivered at `to`
// pixels (a decoder that shrinks on load).
constexpr SourceWindow rescaled_window(const SourceWindow& window, PixelSize from, PixelSize to) {
    const double x = static_cast<double>(to.width) / from.width;
    const double y = static_cast<double>(to.height) / from.height;
    return {window.left * x, window.top * y, window.width * x, window.height * y};
}

}  // namespace pixmerle
