/*
 * Checks premultiply_row and composite_over_white exhaustively on all 65536 pairs of colour value
 * and alpha, comparing each output byte with an integer formula.
 */
#include "imaging/resample/resample_alpha.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace pixmerle {
namespace {

// Every colour value against every alpha, each in a different channel position, so a carry
// between the channels packed side by side would show.
std::vector<std::uint8_t> every_value_with_every_alpha() {
    std::vector<std::uint8_t> pixels;
    for (int alpha = 0; alpha < 256; ++alpha)
        for (int value = 0; value < 256; ++value)
            pixels.insert(pixels.end(), {std::uint8_t(value), std::uint8_t(255 - value),
                                         std::uint8_t(value ^ 0x5A), std::uint8_t(alpha)});
    return pixels;
}

TEST(ResampleAlpha, PremultiplyRoundsEveryProductToNearest) {
    const std::vector<std::uint8_t> pixels = every_value_with_every_alpha();
    std::vector<std::uint8_t> out(pixels.size());
    premultiply_row(pixels.data(), pixels.size() / 4, out.data());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // i | 3 is the alpha byte of the same pixel: byte 5 maps to 7.
        const int alpha = pixels[i | 3];
        // (v * a * 2 + 255) / 510 rounds v * a / 255 to nearest: v 1 with a 128 gives 511 / 510 =
        // 1.
        const int expected = i % 4 == 3 ? alpha : (pixels[i] * alpha * 2 + 255) / 510;
        ASSERT_EQ(out[i], expected) << "value " << int(pixels[i]) << " alpha " << alpha;
    }
}

TEST(ResampleAlpha, CompositeAddsTheUncoveredWhiteAndSaturates) {
    std::vector<std::uint8_t> pixels = every_value_with_every_alpha();
    const std::vector<std::uint8_t> before = pixels;
    composite_over_white(pixels.data(), pixels.size() / 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // The input is not premultiplied, so sums past 255 occur and must saturate: 200 under
        // alpha 100 gives 355, written as 255; alpha becomes 255.
        const int expected = i % 4 == 3 ? 255 : std::min(255, before[i] + 255 - before[i | 3]);
        ASSERT_EQ(pixels[i], expected)
            << "value " << int(before[i]) << " alpha " << int(before[i | 3]);
    }
}

}  // namespace
}  // namespace pixmerle
