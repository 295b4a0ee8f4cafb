// Palettes fitted to their pixels: Lloyd's rounds bring the colours nearer to the pixels
// than the octree's, and a drawing's few colours take a small table while a photo's many
// keep every leaf.
#include "codecs/gif/palette_fit.h"

#include <gtest/gtest.h>

#include <vector>

namespace pixmerle {
namespace {

// Packed B, G, R, A pixels.
std::vector<std::uint8_t> pixels(int count, auto colour_of) {
    std::vector<std::uint8_t> out;
    for (int i = 0; i < count; ++i) {
        const Rgb c = colour_of(i);
        out.insert(out.end(), {c.b, c.g, c.r, 255});
    }
    return out;
}

double error_of(const LeafPalette& palette, const std::vector<std::uint8_t>& bgrx) {
    NearestColour nearest(palette);
    return palette_error(nearest, palette, {bgrx});
}

// A smooth gradient over every channel: thousands of colours.
Rgb photo_colour(int i) {
    return {static_cast<std::uint8_t>(i % 256), static_cast<std::uint8_t>(i / 256 * 16),
            static_cast<std::uint8_t>(255 - i % 256)};
}

TEST(PaletteFit, RoundsBringTheColoursNearerToThePixels) {
    const std::vector<std::uint8_t> photo = pixels(4096, photo_colour);
    const LeafPalette octree = octree_palette(photo, 30);
    const double before = error_of(octree, photo);
    const double after = error_of(refined_palette(octree, {photo}, 4), photo);
    EXPECT_LT(after, before * 0.95);
    EXPECT_EQ(error_of(refined_palette(octree, {photo}, 0), photo), before);
}

TEST(PaletteFit, FewColoursTakeASmallTableAndManyKeepEveryLeaf) {
    // Six flat colours and the blends of two of them, as smoothed text on a screen gives.
    const Rgb flat[] = {{240, 240, 240}, {32, 96, 192}, {0, 0, 0},
                        {220, 0, 0},     {255, 255, 0}, {0, 160, 0}};
    const std::vector<std::uint8_t> drawing = pixels(6000, [&](int i) {
        if (i % 10 != 0) return flat[i % 6];
        const auto level = static_cast<std::uint8_t>(i / 10 % 8 * 32);
        return Rgb{level, level, level};
    });
    const LeafPalette few = fitted_palette({drawing}, 254);
    EXPECT_LE(few.used, 30);
    EXPECT_LE(error_of(few, drawing), kAcceptedPaletteError);

    const std::vector<std::uint8_t> photo = pixels(4096, [](int i) {
        return Rgb{static_cast<std::uint8_t>(i % 256), static_cast<std::uint8_t>(i / 256 * 4),
                   static_cast<std::uint8_t>((i * 7) % 256)};
    });
    EXPECT_GT(fitted_palette({photo}, 254).used, 126);
}

// Transparent pixels are neither counted nor served.
TEST(PaletteFit, OnlyShownPixelsCountWhenAsked) {
    std::vector<std::uint8_t> bgra = pixels(100, [](int) { return Rgb{200, 10, 10}; });
    for (std::size_t at = 0; at < 200; at += 4)
        bgra[at] = bgra[at + 1] = bgra[at + 2] = bgra[at + 3] = 0;
    const LeafPalette shown = fitted_palette({bgra, true}, 254);
    ASSERT_EQ(shown.used, 1);
    EXPECT_EQ(shown.colours[0], (Rgb{200, 10, 10}));
}

}  // namespace
}  // namespace pixmerle
