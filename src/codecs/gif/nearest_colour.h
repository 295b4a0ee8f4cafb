// Exact nearest-colour search in a GIF palette: squared Euclidean distance in RGB, ties
// to the lower index. A few entries are scanned whole; for more, colour space is cut into cells;
// the first lookup in a cell keeps the few entries that can be nearest anywhere in it, so later
// lookups scan only those.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codecs/gif/octree_palette.h"

namespace pixmerle {

class NearestColour {
  public:
    // Searches the leaf colours and, when the palette is padded, one black entry.
    explicit NearestColour(const LeafPalette& palette);

    // The index of the entry nearest to (r, g, b), each 0..255.
    std::uint8_t index_of(int r, int g, int b);

  private:
    // Cells of 8 x 8 x 8 colours: an animation builds cells for a palette per frame, and
    // these took a third of the time of 4 x 4 x 4 ones on a 200-frame photo animation.
    static constexpr int kCellBits = 3;
    static constexpr int kCellsPerSide = 256 >> kCellBits;
    static constexpr std::uint32_t kUnbuilt = UINT32_MAX;
    // Up to this many entries are scanned whole: cheaper than building cells for them.
    static constexpr std::size_t kScannedWhole = 16;

    void build_cell(std::size_t cell, int r, int g, int b);
    // The nearest of `count` candidates (palette indices, ascending).
    std::uint8_t nearest_among(const std::uint8_t* candidates, std::size_t count, int r, int g,
                               int b) const;

    std::vector<Rgb> entries_;  // the searched entries, by palette index
    // The same entries a channel to an array, so that a cell's bounds over all of them are
    // computed several entries at once.
    std::array<std::vector<int>, 3> channels_;
    std::vector<std::uint32_t> cell_first_;  // into candidates_, or kUnbuilt
    std::vector<std::uint16_t> cell_size_;
    std::vector<std::uint8_t> candidates_;  // palette indices, ascending within a cell (or all)
};

}  // namespace pixmerle
