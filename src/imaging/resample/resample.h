// The high-quality bicubic redraw: the whole source scaled into the whole raster with a
// separable Keys cubic (a = -0.5) whose support widens with the reduction factor,
// centres aligned, weights normalised per output pixel in fixed point, edges clamped,
// premultiplied alpha, composited over white (or, when asked, turned back into straight
// alpha, unpremultiply_row). Every raster pixel is written; the fourth byte becomes 255
// (or the alpha kept). Same bytes on every processor (SIMD and scalar kernels agree).
//
// A source with a 0 side leaves the raster white; a raster with a 0 side is left alone.
// Working memory is two coefficient tables and a few rows, never a whole intermediate
// image; when it cannot be had, throws Error(kOutOfResources).
// Single-threaded; separate calls on separate rasters may run in parallel.
#pragma once

#include <functional>

#include "imaging/pixels/image.h"
#include "imaging/pixels/image_work.h"
#include "imaging/pixels/raster.h"
#include "imaging/pixels/row_source.h"
#include "imaging/pixels/source_window.h"

namespace pixmerle {

void redraw(const Image& source, Raster& target);

// The same redraw from rows as a decoder delivers them (row_source.h), each read once, in
// its order: the same bytes as redrawing the whole decoded image. The horizontal pass
// keeps a few source rows and the vertical one a window of filtered rows, so no decoded
// source is held whole. An Error from the source passes through; the raster then holds a
// partial redraw.
void redraw(RowSource& source, Raster& target);

// What becomes of a source's alpha in the raster.
enum class AlphaResult {
    OverWhite,  // composited over white, the fourth byte 255
    Straight,   // kept as straight alpha in the fourth byte, no colour under alpha 0
};

// Told `rows` each time the raster's rows 0 .. rows - 1 are final, so that a writer can
// start on them while the rest is drawn; the last call gives the raster's height.
using RowsFinal = std::function<void(int rows)>;

// The same redraw, reporting finished rows: as they are made when the source comes top
// down, once at the end when it comes bottom up. Not called when the raster has no rows.
// `work` is told every row made and looked at between rows (image_work.h): WorkStopped
// passes through, leaving a partial redraw. `alpha` says what becomes of a source's alpha.
void redraw(RowSource& source, Raster& target, const RowsFinal& rows_final,
            const ImageWork& work = ImageWork::unwatched(),
            AlphaResult alpha = AlphaResult::OverWhite);

// The same redraw of a `window` of the source (in the pixels source.layout() gives, within
// them, with sides > 0) into the whole raster: the cut and the scale are one pass, whose
// edge taps still read the source beyond the window. Rows before the window are read past
// unfiltered, rows after it never read. The whole source as the window gives the same
// bytes as the redraws above.
void redraw(RowSource& source, const SourceWindow& window, Raster& target,
            const RowsFinal& rows_final, const ImageWork& work = ImageWork::unwatched(),
            AlphaResult alpha = AlphaResult::OverWhite);
void redraw(const Image& source, const SourceWindow& window, Raster& target);

}  // namespace pixmerle
