// Palettes fitted to the pixels they serve, for the animated GIF writer: the octree's
// colours (octree_palette.h) moved by Lloyd's rounds to the means of the pixels nearest to
// them, and as few colours as keep those pixels all but exact, so that a drawing's frames
// use few indices (which LZW stores compactly) while a photo keeps every colour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "codecs/gif/nearest_colour.h"
#include "codecs/gif/octree_palette.h"

namespace pixmerle {

// Pixels of 4 bytes (B, G, R, then alpha or ignored) packed in a span; with `only_shown`
// the fourth byte is straight alpha and only the pixels is_shown_in_gif counts.
struct PalettePixels {
    std::span<const std::uint8_t> bgrx;
    bool only_shown = false;
};

// The mean squared error (over the three channels summed) of mapping each pixel to its
// nearest entry, which `nearest` finds in `palette`; 0 without pixels.
double palette_error(NearestColour& nearest, const LeafPalette& palette, PalettePixels pixels);

// `palette` with each leaf colour moved to the mean of the pixels nearest to it, `rounds`
// times or until none moves. Entries no pixel is nearest to keep their colour; the padding
// black after the leaves is left as it is.
LeafPalette refined_palette(LeafPalette palette, PalettePixels pixels, int rounds);

// Lloyd's rounds stop gaining much after a few; more cost a nearest search per pixel each.
inline constexpr int kRefinementRounds = 4;

// The octree palette, refined `rounds` times, of at most `max_colours` leaves, or of the
// fewest among max_colours, max_colours / 2 - 1, ... (each table then the power of two
// below) whose error stays within kAcceptedPaletteError. The octree counts every pixel;
// the rounds and the errors look at an even sample of at most 2^14 of them.
inline constexpr double kAcceptedPaletteError = 1.0;  // 48 dB
LeafPalette fitted_palette(PalettePixels pixels, std::size_t max_colours,
                           int rounds = kRefinementRounds);

}  // namespace pixmerle
