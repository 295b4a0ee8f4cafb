// Maps raster rows to palette indices with Floyd-Steinberg error diffusion: 7/16 of a
// pixel's error to the next pixel in the scan direction, 3/16, 5/16 and 1/16 to the pixels
// below and behind, below, and below and ahead. Rows are scanned serpentine, the first
// from left to right. Each channel plus its carried error is limited to 0..255 before
// the nearest entry is sought; errors are carried in sixteenths and rounded when used.
#pragma once

#include <cstdint>
#include <vector>

#include "codecs/gif/nearest_colour.h"
#include "codecs/gif/octree_palette.h"

namespace pixmerle {

class FloydSteinbergDither {
  public:
    // `nearest` searches `palette`; it is shared, so that what it learnt of the palette
    // serves the next image too, and must outlive the dither. A pixel whose error is at
    // most `kept_error` in every channel passes none on (0: every error is diffused), so
    // that a flat area whose colour the palette nearly holds stays flat.
    FloydSteinbergDither(const LeafPalette& palette, NearestColour& nearest, int width,
                         int kept_error = 0);

    // Maps the next row (rows come top to bottom): `bgrx` holds width pixels of 4 bytes,
    // `indices` receives width palette indices.
    void map_row(const std::uint8_t* bgrx, std::uint8_t* indices);
    // The same for a row of straight alpha: the pixels that is_shown_in_gif refuses take
    // `transparent` and neither take nor pass on any error.
    void map_row_with_transparency(const std::uint8_t* bgra, std::uint8_t* indices,
                                   std::uint8_t transparent);

  private:
    template <bool with_transparency>
    void map(const std::uint8_t* pixels, std::uint8_t* indices, std::uint8_t transparent);

    const LeafPalette& palette_;
    NearestColour& nearest_;
    int width_;
    int kept_error_;
    bool left_to_right_ = true;
    // Errors for this row and the next, 3 channels (R, G, B) per pixel, with one spare pixel
    // at each end so that errors pushed past an edge need no test.
    std::vector<int> this_row_;
    std::vector<int> next_row_;
};

}  // namespace pixmerle
