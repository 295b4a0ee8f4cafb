#include "codecs/gif/palette_fit.h"

#include <algorithm>
#include <array>
#include <vector>

namespace pixmerle {
namespace {

// The fewest colours tried: two entries with the black and the transparent one.
constexpr std::size_t kFewestColours = 2;

// Lloyd's rounds and the errors that choose the colour count look at most this many pixels,
// evenly spread: enough to place 254 colours, and a frame's nearest searches stay few.
constexpr std::size_t kSampledPixels = std::size_t{1} << 14;

// `pixels`, or every n-th of them when there are more than kSampledPixels.
std::vector<std::uint8_t> sampled(std::span<const std::uint8_t> bgrx) {
    const std::size_t count = bgrx.size() / 4;
    const std::size_t step =
        std::max<std::size_t>(1, (count + kSampledPixels - 1) / kSampledPixels);
    std::vector<std::uint8_t> sample;
    sample.reserve(4 * (count / step + 1));
    for (std::size_t i = 0; i < count; i += step)
        sample.insert(sample.end(), bgrx.begin() + 4 * i, bgrx.begin() + 4 * i + 4);
    return sample;
}

}  // namespace

double palette_error(NearestColour& nearest, const LeafPalette& palette, PalettePixels pixels) {
    double sum = 0;
    std::size_t counted = 0;
    for (std::size_t at = 0; at + 4 <= pixels.bgrx.size(); at += 4) {
        const std::uint8_t* p = pixels.bgrx.data() + at;
        if (pixels.only_shown && !is_shown_in_gif(p[3])) continue;
        const Rgb& c = palette.colours[nearest.index_of(p[2], p[1], p[0])];
        const int dr = p[2] - c.r, dg = p[1] - c.g, db = p[0] - c.b;
        sum += dr * dr + dg * dg + db * db;
        ++counted;
    }
    return counted == 0 ? 0 : sum / static_cast<double>(counted);
}

LeafPalette refined_palette(LeafPalette palette, PalettePixels pixels, int rounds) {
    struct Sum {
        std::uint64_t count = 0, r = 0, g = 0, b = 0;
    };
    for (int round = 0; round < rounds; ++round) {
        std::array<Sum, 256> sums{};
        NearestColour nearest(palette);
        for (std::size_t at = 0; at + 4 <= pixels.bgrx.size(); at += 4) {
            const std::uint8_t* p = pixels.bgrx.data() + at;
            if (pixels.only_shown && !is_shown_in_gif(p[3])) continue;
            Sum& sum = sums[nearest.index_of(p[2], p[1], p[0])];
            ++sum.count;
            sum.r += p[2];
            sum.g += p[1];
            sum.b += p[0];
        }
        bool moved = false;
        for (std::size_t i = 0; i < static_cast<std::size_t>(palette.used); ++i) {
            const Sum& sum = sums[i];
            if (sum.count == 0) continue;
            const auto mean = [&](std::uint64_t total) {
                return static_cast<std::uint8_t>((total + sum.count / 2) / sum.count);
            };
            const Rgb colour{mean(sum.r), mean(sum.g), mean(sum.b)};
            moved = moved || colour != palette.colours[i];
            palette.colours[i] = colour;
        }
        if (!moved) break;
    }
    return palette;
}

LeafPalette fitted_palette(PalettePixels pixels, std::size_t max_colours, int rounds) {
    const std::vector<std::uint8_t> sample = sampled(pixels.bgrx);
    const PalettePixels looked_at{sample, pixels.only_shown};
    const auto within_error = [&](const LeafPalette& palette) {
        NearestColour nearest(palette);
        return palette_error(nearest, palette, looked_at) <= kAcceptedPaletteError;
    };
    const auto refined_octree = [&](std::size_t colours) {
        return refined_palette(octree_palette(pixels.bgrx, colours, pixels.only_shown), looked_at,
                               rounds);
    };
    LeafPalette chosen = refined_octree(max_colours);
    if (!within_error(chosen)) return chosen;
    // A table of 2^n entries holds the leaves, the padding black and the transparent index:
    // each step halves it.
    for (std::size_t colours = (max_colours + 2) / 2 - 2; colours >= kFewestColours;
         colours = (colours + 2) / 2 - 2) {
        if (static_cast<std::size_t>(chosen.used) <= colours) continue;  // the same palette
        LeafPalette fewer = refined_octree(colours);
        if (!within_error(fewer)) break;
        chosen = fewer;
    }
    return chosen;
}

}  // namespace pixmerle
