// Pins the redraw to the Keys cubic with a = -0.5: the weights its tables hold and the
// bytes a few tiny images come out as.
// The looser resample tests still pass with a = -0.75; these fail with it, and with a
// bilinear filter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "imaging/resample/resample.h"
#include "imaging/resample/resample_coefficients.h"
#include "imaging/resample/resample_kernels.h"

namespace pixmerle {
namespace {

// Keys (1981) cubic convolution kernel with a = -0.5, written out as the two polynomials.
double keys(double x) {
    constexpr double a = -0.5;
    x = std::fabs(x);
    if (x < 1.0) return (a + 2.0) * x * x * x - (a + 3.0) * x * x + 1.0;
    if (x < 2.0) return a * x * x * x - 5.0 * a * x * x + 8.0 * a * x - 4.0 * a;
    return 0.0;
}

// The weight of every source sample in every output, in double: centres aligned, the
// kernel stretched by the reduction factor, taps past an edge counted on the edge sample,
// each output's weights normalised to 1.
std::vector<std::vector<double>> expected_weights(int source, int target) {
    const double scale = double(source) / target;
    const double stretch = std::max(1.0, scale);
    std::vector<std::vector<double>> weights(std::size_t(target),
                                             std::vector<double>(std::size_t(source), 0.0));
    for (int i = 0; i < target; ++i) {
        const double centre = (i + 0.5) * scale - 0.5;
        auto& row = weights[std::size_t(i)];
        double total = 0.0;
        for (int j = int(std::floor(centre - 2.0 * stretch));
             j <= int(std::ceil(centre + 2.0 * stretch)); ++j) {
            const double w = keys((j - centre) / stretch);
            row[std::size_t(std::clamp(j, 0, source - 1))] += w;
            total += w;
        }
        for (double& w : row) w /= total;
    }
    return weights;
}

// Shrinking by 2, by 5/3 and by 7/3 (windows wider than the unstretched four taps),
// enlarging by 2 and by 7/3 (edge taps folded), and an unchanged size (the identity).
const std::pair<int, int> kAxes[] = {{4, 2}, {5, 3}, {7, 3}, {2, 4}, {3, 7}, {5, 5}};

TEST(ResampleKernelWeights, TablesHoldTheKeysWeightsToTheFixedPointStep) {
    // The two ways the redraw builds tables: across (padded to 4 taps, windows kept inside
    // the row) and down (padded to 2 taps, windows in source order).
    const std::pair<int, bool> layouts[] = {{kHorizontalTapMultiple, true},
                                            {kVerticalTapMultiple, false}};
    for (const auto& [source, target] : kAxes) {
        const auto expected = expected_weights(source, target);
        for (const auto& [multiple, inside] : layouts) {
            const AxisTable table = build_axis_table(source, target, multiple, inside);
            for (int i = 0; i < target; ++i) {
                // Spread the window over the source samples; taps past the source must be 0.
                std::vector<double> actual(std::size_t(source), 0.0);
                for (int k = 0; k < table.taps; ++k) {
                    const int j = table.first[std::size_t(i)] + k;
                    const std::int16_t q =
                        table.weights[std::size_t(i) * std::size_t(table.taps) + std::size_t(k)];
                    if (j >= 0 && j < source)
                        actual[std::size_t(j)] = q;
                    else
                        EXPECT_EQ(q, 0) << source << "->" << target << " output " << i;
                }
                // Rounding to Q14 moves a weight by half a step; the window's remainder, given
                // to its largest weight, is at most one step for these windows.
                for (int j = 0; j < source; ++j)
                    EXPECT_NEAR(actual[std::size_t(j)],
                                expected[std::size_t(i)][std::size_t(j)] * kWeightOne, 1.0)
                        << source << "->" << target << " output " << i << " sample " << j
                        << (inside ? " across" : " down");
            }
        }
    }
}

struct TinyCase {
    const char* name;
    int source_width, source_height;
    std::vector<std::uint8_t> source;  // B, G, R, A, straight alpha
    int target_width, target_height;
    std::vector<int> expected;  // B, G, R; the fourth byte is always 255
};

// The tables keep one line per pixel row.
// clang-format off

// 4x1: B a step, G a ramp, R a zigzag.
const std::vector<std::uint8_t> kRow = {
    0, 0, 200, 255,  0, 85, 30, 255,  255, 170, 220, 255,  255, 255, 60, 255,
};
// 4x4: B a step across, G a step down, R a diagonal ramp that wraps from 255 to 0.
const std::vector<std::uint8_t> kGrid = {
    0, 20, 0, 255,    0, 20, 60, 255,   255, 20, 180, 255,  255, 20, 255, 255,
    0, 20, 60, 255,   0, 20, 180, 255,  255, 20, 255, 255,  255, 20, 0, 255,
    0, 230, 180, 255, 0, 230, 255, 255, 255, 230, 0, 255,   255, 230, 60, 255,
    0, 230, 255, 255, 0, 230, 0, 255,   255, 230, 60, 255,  255, 230, 180, 255,
};
// 4x4 with alpha from 0 to 255; the top right is transparent with colour under it.
const std::vector<std::uint8_t> kAlphaGrid = {
    234, 69, 13, 255,  234, 103, 231, 215,  234, 137, 13, 143,  234, 171, 231, 0,
    6, 69, 231, 255,   6, 103, 13, 215,     6, 137, 231, 143,   6, 171, 13, 0,
    34, 69, 13, 40,    34, 103, 231, 57,    34, 137, 13, 255,   34, 171, 231, 222,
    240, 69, 231, 40,  240, 103, 13, 57,    240, 137, 231, 255, 240, 171, 13, 222,
};

// Expected bytes: Keys a = -0.5 weights as in expected_weights, in double; the pass across
// then the pass down, each rounded to the nearest byte and clamped to 0..255; alpha
// premultiplied (rounded) before and laid over white after. Computed offline in Python;
// Pillow 9.4 BICUBIC (22-bit fixed point; mode RGBa for the alpha cases) gives the same
// bytes on the image padded by repeating its edges and resized with box = the image,
// which reproduces the folded edges. The images were chosen so that no sum lies within
// the Q14 rounding error of a half, except exact halves from symmetric windows, which
// round up here and in Pillow alike. With a = -0.75 or a bilinear filter, 6 to 93 bytes of
// each case differ.
// The 7-wide rows take two lines each (4 + 3 pixels).
const TinyCase kTinyCases[] = {
    {"ramp and step 4x1 to 2x1", 4, 1, kRow, 2, 1,
     {17, 44, 135,  238, 211, 119}},
    {"opaque 4x4 to 3x3", 4, 4, kGrid, 3, 3,
     {
         0, 8, 19,    128, 8, 152,    255, 8, 203,
         0, 125, 152, 128, 125, 190,  255, 125, 36,
         0, 242, 203, 128, 242, 36,   255, 242, 124,
     }},
    // Enlarging overshoots past 0 and 255 next to the steps: those bytes are clamped.
    {"opaque 4x4 to 7x5", 4, 4, kGrid, 7, 5,
     {
         0, 20, 0,     0, 20, 12,    0, 20, 49,    128, 20, 114,
         255, 20, 185, 255, 20, 242, 255, 20, 255,

         0, 5, 30,     0, 5, 66,     0, 5, 136,    128, 5, 218,
         255, 5, 249,  255, 5, 129,  255, 5, 61,

         0, 125, 112,  0, 125, 163,  0, 125, 237,  128, 125, 200,
         255, 125, 123, 255, 125, 42, 255, 125, 8,

         0, 245, 205,  0, 245, 212,  0, 245, 198,  128, 245, 88,
         255, 245, 0,  255, 245, 55,  255, 245, 101,

         0, 230, 255,  0, 230, 168,  0, 230, 0,    128, 230, 2,
         255, 230, 70, 255, 230, 149, 255, 230, 193,
     }},
    {"alpha 4x4 to 3x3", 4, 4, kAlphaGrid, 3, 3,
     {
         176, 78, 101,  199, 157, 172,  255, 248, 240,
         114, 155, 212, 85, 167, 125,   126, 204, 220,
         255, 238, 241, 217, 178, 197,  184, 161, 103,
     }},
    {"alpha 4x4 to 7x5", 4, 4, kAlphaGrid, 7, 5,
     {
         245, 68, 0,    244, 85, 87,   245, 123, 236,  247, 158, 185,
         248, 193, 120, 254, 237, 212, 255, 255, 255,

         65, 72, 201,   63, 80, 146,   79, 116, 84,    114, 157, 148,
         161, 197, 232, 236, 243, 255, 255, 255, 255,

         108, 147, 244, 114, 157, 206, 120, 173, 146,  83, 167, 118,
         60, 167, 129,  115, 201, 211, 149, 220, 255,

         245, 238, 232, 246, 238, 242, 235, 231, 255,  154, 177, 146,
         91, 146, 66,   85, 159, 133,  97, 180, 193,

         254, 226, 255, 255, 228, 234, 255, 224, 205,  251, 176, 229,
         252, 141, 237, 249, 164, 104, 249, 185, 35,
     }},
};

// clang-format on

TEST(ResampleKernelWeights, TinyImagesGiveTheKeysBytesOnEveryKernelSet) {
    for (const TinyCase& c : kTinyCases) {
        Image source{c.source_width, c.source_height, true, c.source};
        for (std::size_t i = 3; i < source.bgra.size(); i += 4)
            if (source.bgra[i] != 255) source.opaque = false;
        for (const ResampleKernels& set : supported_kernels()) {
            Raster raster;
            raster.set_size(c.target_width, c.target_height);
            redraw_with(source, raster, set);
            std::vector<int> colours;
            for (int y = 0; y < raster.height(); ++y)
                for (int x = 0; x < raster.width(); ++x) {
                    const std::uint8_t* p = raster.row(y) + std::size_t(x) * 4;
                    colours.insert(colours.end(), p, p + 3);
                    EXPECT_EQ(p[3], 255) << c.name << " " << set.name << " " << x << "," << y;
                }
            EXPECT_EQ(colours, c.expected) << c.name << " " << set.name;
        }
    }
}

}  // namespace
}  // namespace pixmerle
