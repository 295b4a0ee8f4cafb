/*
 * Finds the palette entry closest to a colour for the dithering that maps each pixel. Small
 * palettes are scanned whole from one shared candidate list. Larger ones split colour space into
 * 32 x 32 x 32 cells, each built on its first lookup into a slice of candidates_ recorded by
 * cell_first_ and cell_size_. Later lookups in that cell scan only its slice. Candidates stay
 * ascending and only a strictly smaller distance replaces the best, so ties go to the lowest index
 * either way.
 */
#include "codecs/gif/nearest_colour.h"

#include <algorithm>
#include <array>
#include <limits>

namespace pixmerle {
namespace {

int square(int value) { return value * value; }

}  // namespace

// used + 1 also takes the black padding entry after the leaf colours; a full 256-leaf palette has
// no padding. Example: 254 leaves give entries 0 to 254, so 255 is never returned.
NearestColour::NearestColour(const LeafPalette& palette)
    : entries_(palette.colours.begin(),
               palette.colours.begin() +
                   std::min(palette.used + 1, static_cast<int>(palette.colours.size()))),
      cell_first_(entries_.size() <= kScannedWhole
                      ? 0
                      : static_cast<std::size_t>(kCellsPerSide * kCellsPerSide * kCellsPerSide),
                  kUnbuilt),
      cell_size_(cell_first_.size(), 0) {
    for (std::vector<int>& channel : channels_) channel.reserve(entries_.size());
    for (const Rgb& entry : entries_) {
        channels_[0].push_back(entry.r);
        channels_[1].push_back(entry.g);
        channels_[2].push_back(entry.b);
    }
    if (cell_first_.empty())
        for (std::size_t i = 0; i < entries_.size(); ++i)
            candidates_.push_back(static_cast<std::uint8_t>(i));
}

std::uint8_t NearestColour::index_of(int r, int g, int b) {
    if (cell_first_.empty()) return nearest_among(candidates_.data(), candidates_.size(), r, g, b);
    // Example: (200, 17, 255) falls in cell (25 * 32 + 2) * 32 + 31 = 25695, the colours whose
    // channels lie in 200..207, 16..23 and 248..255.
    const std::size_t cell = (static_cast<std::size_t>(r >> kCellBits) * kCellsPerSide +
                              static_cast<std::size_t>(g >> kCellBits)) *
                                 kCellsPerSide +
                             static_cast<std::size_t>(b >> kCellBits);
    if (cell_first_[cell] == kUnbuilt) build_cell(cell, r, g, b);

    // Cells keep offsets rather than pointers, because building later cells can reallocate
    // candidates_.
    return nearest_among(candidates_.data() + cell_first_[cell], cell_size_[cell], r, g, b);
}

std::uint8_t NearestColour::nearest_among(const std::uint8_t* candidate, std::size_t count, int r,
                                          int g, int b) const {
    const std::uint8_t* const end = candidate + count;
    // count is never zero: a built cell always keeps the entry that sets its bound, and the
    // whole-scan list holds at least the padding entry.
    std::uint8_t best = *candidate;
    int best_distance = std::numeric_limits<int>::max();
    for (; candidate != end; ++candidate) {
        const Rgb& entry = entries_[*candidate];
        const int distance = square(r - entry.r) + square(g - entry.g) + square(b - entry.b);
        if (distance < best_distance) {
            best_distance = distance;
            best = *candidate;
        }
    }
    return best;
}

// An entry can be nearest somewhere in the cell only if its least distance to the cell
// is no more than the smallest greatest distance of any entry. Per channel, the least
// distance to [low, high] is how far the value lies outside it, and the greatest is to the
// farther end; both without branches, so the loops vectorise.
void NearestColour::build_cell(std::size_t cell, int r, int g, int b) {
    constexpr int kMask = ~((1 << kCellBits) - 1);
    constexpr int kSpan = (1 << kCellBits) - 1;
    // The cell's lowest corner: each channel with its low kCellBits bits cleared, so the cell
    // spans low to low + kSpan.
    const std::array<int, 3> low{r & kMask, g & kMask, b & kMask};
    const std::size_t count = entries_.size();

    std::array<int, 256> least{};  // a palette has at most 256 entries
    std::array<int, 256> greatest{};
    for (std::size_t c = 0; c < 3; ++c) {
        const int* value = channels_[c].data();
        const int from = low[c], to = low[c] + kSpan;
        for (std::size_t i = 0; i < count; ++i) {
            // Example: for red 200..207 and an entry with red 190, least gets 10 squared and
            // greatest gets 17 squared for that channel.
            least[i] += square(std::max(from - value[i], 0) + std::max(value[i] - to, 0));
            greatest[i] += square(std::max(value[i] - from, to - value[i]));
        }
    }
    int bound = std::numeric_limits<int>::max();
    // No colour in the cell is farther than bound from the entry that sets it, so an entry whose
    // nearest point is farther can never win there.
    for (std::size_t i = 0; i < count; ++i) bound = std::min(bound, greatest[i]);

    cell_first_[cell] = static_cast<std::uint32_t>(candidates_.size());
    for (std::size_t i = 0; i < count; ++i)
        if (least[i] <= bound) candidates_.push_back(static_cast<std::uint8_t>(i));
    // A cell holds at most 256 candidates, which fits in 16 bits.
    cell_size_[cell] = static_cast<std::uint16_t>(candidates_.size() - cell_first_[cell]);
}

}  // namespace pixmerle
