#include "codecs/gif/nearest_colour.h"

#include <algorithm>
#include <array>
#include <limits>

namespace pixmerle {
namespace {

int square(int value) { return value * value; }

// Least and greatest squared distance from `value` to the range [low, high].
int nearest_part(int value, int low, int high) {
    return value < low ? square(low - value) : value > high ? square(value - high) : 0;
}
int farthest_part(int value, int low, int high) {
    return std::max(square(value - low), square(value - high));
}

}  // namespace

NearestColour::NearestColour(const LeafPalette& palette)
    : entries_(palette.colours.begin(),
               palette.colours.begin() +
                   std::min(palette.used + 1, static_cast<int>(palette.colours.size()))),
      cell_first_(entries_.size() <= kScannedWhole
                      ? 0
                      : static_cast<std::size_t>(kCellsPerSide * kCellsPerSide * kCellsPerSide),
                  kUnbuilt),
      cell_size_(cell_first_.size(), 0) {
    if (cell_first_.empty())
        for (std::size_t i = 0; i < entries_.size(); ++i)
            candidates_.push_back(static_cast<std::uint8_t>(i));
}

std::uint8_t NearestColour::index_of(int r, int g, int b) {
    if (cell_first_.empty()) return nearest_among(candidates_.data(), candidates_.size(), r, g, b);
    const std::size_t cell = (static_cast<std::size_t>(r >> kCellBits) * kCellsPerSide +
                              static_cast<std::size_t>(g >> kCellBits)) *
                                 kCellsPerSide +
                             static_cast<std::size_t>(b >> kCellBits);
    if (cell_first_[cell] == kUnbuilt) build_cell(cell, r, g, b);

    return nearest_among(candidates_.data() + cell_first_[cell], cell_size_[cell], r, g, b);
}

std::uint8_t NearestColour::nearest_among(const std::uint8_t* candidate, std::size_t count, int r,
                                          int g, int b) const {
    const std::uint8_t* const end = candidate + count;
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
// is no more than the smallest greatest distance of any entry.
void NearestColour::build_cell(std::size_t cell, int r, int g, int b) {
    constexpr int kMask = ~((1 << kCellBits) - 1);
    const int r0 = r & kMask, g0 = g & kMask, b0 = b & kMask;
    const int span = (1 << kCellBits) - 1;

    std::array<int, 256> least;  // a palette has at most 256 entries
    int bound = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Rgb& e = entries_[i];
        least[i] = nearest_part(e.r, r0, r0 + span) + nearest_part(e.g, g0, g0 + span) +
                   nearest_part(e.b, b0, b0 + span);
        bound =
            std::min(bound, farthest_part(e.r, r0, r0 + span) + farthest_part(e.g, g0, g0 + span) +
                                farthest_part(e.b, b0, b0 + span));
    }
    cell_first_[cell] = static_cast<std::uint32_t>(candidates_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (least[i] <= bound) candidates_.push_back(static_cast<std::uint8_t>(i));
    cell_size_[cell] = static_cast<std::uint16_t>(candidates_.size() - cell_first_[cell]);
}

}  // namespace pixmerle
