// Colour reduction for GIF: an octree of depth 6 over the raster's colours (the fourth
// byte ignored). Colours that share the top 6 bits of every channel share a leaf whose
// colour is the mean of its pixels; while there are more than 256 leaves, the sparsest
// nodes of the deepest level are folded into their parents.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "imaging/pixels/raster.h"

namespace pixmerle {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct LeafPalette {
    std::array<Rgb, 256> colours{};  // the leaf colours first, then black
    int used = 0;                    // how many entries are leaf colours
};

// A pixel of straight alpha `alpha` is shown by a GIF with a transparent index when it
// covers at least half of its area; the others take the transparent index.
inline bool is_shown_in_gif(std::uint8_t alpha) { return alpha >= 128; }
inline constexpr std::uint8_t kTransparentIndex = 255;

// The palette of `raster`'s leaf colours, in octree order. With `keep_transparent_slot`
// only the pixels is_shown_in_gif counts, and at most 254 leaves leave entry 255 free for
// the transparent index (kTransparentIndex), which no pixel is mapped to by colour.
LeafPalette octree_palette(const Raster& raster, bool keep_transparent_slot = false);

// The same over pixels of 4 bytes (B, G, R, ignored) packed in `bgrx`, reduced to at most
// `max_colours` (1..256) leaves. With `only_shown` the fourth byte is straight alpha and only
// the pixels is_shown_in_gif counts.
LeafPalette octree_palette(std::span<const std::uint8_t> bgrx, std::size_t max_colours,
                           bool only_shown = false);

}  // namespace pixmerle
