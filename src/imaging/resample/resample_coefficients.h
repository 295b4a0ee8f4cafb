// Coefficient tables of the bicubic redraw, computed once per axis per image: for each
// output sample the first source index of its window and `taps` fixed-point weights.
//
// Filter: Keys cubic, a = -0.5, stretched by max(1, src/dst) so that shrinking averages
// every source sample it covers. Centres are aligned: output i sits at source position
// (i + 0.5) * src/dst - 0.5. A table may also cover a span of the axis (a cut): with src
// the span's length and its start added to that position. Taps that fall outside the source are
// folded onto the edge sample (clamped edges). The weights of each window are normalised and
// quantised so that they sum to exactly 1 << kWeightBits: a flat input stays flat to the byte, and
// an axis whose size does not change gets one weight of 1 between zeros (the identity).
//
// Headroom: the SIMD kernels multiply 16-bit weights by 8-bit samples (pmaddwd). The largest
// normalised weight stays below 1.2 and the absolute weights of a window sum to less than 2,
// so Q14 weights fit in int16 and a 32-bit accumulator stays below 2^13 + 255 * 2^15 < 2^24.
#pragma once

#include <cstdint>
#include <vector>

namespace pixmerle {

inline constexpr int kWeightBits = 14;
inline constexpr std::int32_t kWeightOne = std::int32_t{1} << kWeightBits;
// Accumulators start here so that the final shift rounds to nearest.
inline constexpr std::int32_t kRoundingBias = kWeightOne / 2;

struct AxisTable {
    int taps = 0;                       // weights per output sample, a multiple of the request
    std::vector<int> first;             // first source index of each window
    std::vector<std::int16_t> weights;  // outputs x taps, Q14; zero outside the window
};

// A stretch of an axis in source samples, its ends fractional where a cut demands.
struct AxisSpan {
    double start = 0.0;
    double length = 0.0;  // > 0
};

// The table for resampling the `span` of an axis of `source_size` samples to `target_size`
// samples (both > 0); the taps around the span's ends still read the samples beyond them.
// `tap_multiple` pads every window to a multiple of that many taps with zero weights.
// Without `windows_inside_source`, `first` never decreases from one output to the next, so
// a caller can stream source rows through a ring of taps + 1 rows. With it, a window that
// would run past the end is moved left (zeros in front instead of behind), so that reading
// `taps` samples from `first` stays within max(source_size, taps) samples.
AxisTable build_axis_table(int source_size, AxisSpan span, int target_size, int tap_multiple,
                           bool windows_inside_source);

// The same over the whole axis.
AxisTable build_axis_table(int source_size, int target_size, int tap_multiple,
                           bool windows_inside_source);

}  // namespace pixmerle
