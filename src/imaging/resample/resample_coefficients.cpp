/*
 * Builds per-axis resampling tables in two passes over the outputs. The first pass fixes each
 * window's first source sample and sets the padded tap count from the widest window. The second
 * pass fills in each window's weights. support_for gives both passes the same window, fold_weights
 * the normalised Keys cubic weights with edge taps folded in, and quantise_into the Q14 row.
 */
#include "imaging/resample/resample_coefficients.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace pixmerle {
namespace {

constexpr double kKeysA = -0.5;
constexpr double kKernelRadius = 2.0;

// At x = 0 this gives 1 and at x = 1 it gives (1.5 - 2.5) + 1 = 0, so an unstretched window
// centred exactly on a sample keeps just that sample.
double keys_cubic(double x) {
    x = std::fabs(x);
    if (x < 1.0) return ((kKeysA + 2.0) * x - (kKeysA + 3.0)) * x * x + 1.0;
    if (x < kKernelRadius)
        return ((kKeysA * x - 5.0 * kKeysA) * x + 8.0 * kKeysA) * x - 4.0 * kKeysA;
    return 0.0;
}

// Source samples strictly inside the support stretched around one output's centre.
struct Support {
    int lowest = 0;
    int highest = 0;
    double centre = 0.0;
};

// With scale 1 and centre 3 the radius is 2, so lowest = floor(1) + 1 = 2 and highest = ceil(5) -
// 1 = 4; the samples at distance exactly 2 would weigh 0 anyway.
Support support_for(int output, double start, double scale, double filter_scale) {
    const double radius = kKernelRadius * filter_scale;
    const double centre = start + (output + 0.5) * scale - 0.5;
    return {static_cast<int>(std::floor(centre - radius)) + 1,
            static_cast<int>(std::ceil(centre + radius)) - 1, centre};
}

// The normalised weights of source samples first .. first + weights.size() - 1, with the
// taps outside the source folded onto the edge samples.
void fold_weights(const Support& support, int first, int source_size, double filter_scale,
                  std::vector<double>& weights) {
    double total = 0.0;
    for (int j = support.lowest; j <= support.highest; ++j) {
        const double weight = keys_cubic((j - support.centre) / filter_scale);
        // Out-of-range j clamp onto the same edge index, so their weights add up there instead of
        // being dropped.
        weights[static_cast<std::size_t>(std::clamp(j, 0, source_size - 1) - first)] += weight;
        total += weight;
    }
    for (double& weight : weights) weight /= total;
}

// Rounds each weight to Q14 and gives the rounding remainder to the largest one, so the
// window sums to exactly kWeightOne.
void quantise_into(const std::vector<double>& weights, std::int16_t* out) {
    std::int32_t sum = 0;
    std::size_t largest = 0;
    for (std::size_t k = 0; k < weights.size(); ++k) {
        out[k] = static_cast<std::int16_t>(std::lround(weights[k] * kWeightOne));
        sum += out[k];
        if (weights[k] > weights[largest]) largest = k;
    }
    // Ties for the largest go to the earliest index. Three weights of 1/3 each round to 5461,
    // summing to 16383, so the first one gets the missing 1.
    out[largest] = static_cast<std::int16_t>(out[largest] + (kWeightOne - sum));
}

}  // namespace

AxisTable build_axis_table(int source_size, AxisSpan span, int target_size, int tap_multiple,
                           bool windows_inside_source) {
    const double scale = span.length / target_size;
    const double filter_scale = std::max(1.0, scale);
    const auto clamp_to_source = [source_size](int j) { return std::clamp(j, 0, source_size - 1); };

    AxisTable table;
    table.first.resize(static_cast<std::size_t>(target_size));
    int widest = 1;
    for (int i = 0; i < target_size; ++i) {
        const Support support = support_for(i, span.start, scale, filter_scale);
        table.first[static_cast<std::size_t>(i)] = clamp_to_source(support.lowest);
        widest = std::max(widest,
                          clamp_to_source(support.highest) - clamp_to_source(support.lowest) + 1);
    }
    // Rounds up to the tap multiple, e.g. a widest window of 3 with a multiple of 4 gives 4 taps;
    // narrower windows keep trailing zero weights.
    table.taps = (widest + tap_multiple - 1) / tap_multiple * tap_multiple;
    const std::size_t taps = static_cast<std::size_t>(table.taps);
    const int readable = std::max(source_size, table.taps);
    table.weights.assign(static_cast<std::size_t>(target_size) * taps, 0);

    std::vector<double> weights;
    for (int i = 0; i < target_size; ++i) {
        const Support support = support_for(i, span.start, scale, filter_scale);
        int& first = table.first[static_cast<std::size_t>(i)];
        const int count = clamp_to_source(support.highest) - first + 1;
        weights.assign(static_cast<std::size_t>(count), 0.0);
        fold_weights(support, first, source_size, filter_scale, weights);
        // first - shift is at least readable - taps, so never negative, and since count is at most
        // source_size - first the weights still end within taps; e.g. source_size 10, taps 4 and
        // first 8 give shift 2, first 6 and weights in slots 2 and 3.
        const int shift = windows_inside_source ? std::max(0, first + table.taps - readable) : 0;
        first -= shift;
        quantise_into(weights, table.weights.data() + static_cast<std::size_t>(i) * taps +
                                   static_cast<std::size_t>(shift));
    }
    return table;
}

AxisTable build_axis_table(int source_size, int target_size, int tap_multiple,
                           bool windows_inside_source) {
    return build_axis_table(source_size, {0.0, static_cast<double>(source_size)}, target_size,
                            tap_multiple, windows_inside_source);
}

}  // namespace pixmerle
