// Pins the redraw to the Keys cubic with a = -0.5 through the weights its tables hold.
// The looser resample tests still pass with a = -0.75; these fail with it, and with a
// bilinear filter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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

}  // namespace
}  // namespace pixmerle
