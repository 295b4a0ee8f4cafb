/*
 * Scalar reference kernels: each output sample starts at kRoundingBias, adds weight times sample
 * over the taps and is reduced by to_sample. The horizontal loop walks each of the kRowsPerPass
 * rows with channels 4 bytes apart. The vertical loop runs byte by byte, so the SIMD sets can hand
 * it the tail they leave.
 */
#include <algorithm>

#include "imaging/resample/resample_kernels.h"

namespace pixmerle {
namespace {

// The shift drops the Q14 fraction after the bias has added a half, e.g. 8192 + 200 x 16384 shifts
// to 200; sums pushed negative by the cubic's negative weights clamp to 0, and overshoots clamp to
// 255.
std::uint8_t to_sample(std::int32_t accumulator) {
    return static_cast<std::uint8_t>(std::clamp(accumulator >> kWeightBits, 0, 255));
}

void horizontal_row(const std::uint8_t* row, std::uint8_t* out, const int* first,
                    const std::int16_t* weights, int taps, int outputs) {
    for (int x = 0; x < outputs; ++x) {
        const std::uint8_t* source = row + static_cast<std::size_t>(first[x]) * 4;
        const std::int16_t* weight =
            weights + static_cast<std::size_t>(x) * static_cast<std::size_t>(taps);
        for (int channel = 0; channel < 4; ++channel) {
            std::int32_t sum = kRoundingBias;
            for (int k = 0; k < taps; ++k) sum += weight[k] * source[k * 4 + channel];
            out[x * 4 + channel] = to_sample(sum);
        }
    }
}

void horizontal_scalar(const std::uint8_t* const* rows, std::uint8_t* const* outs, const int* first,
                       const std::int16_t* weights, int taps, int outputs) {
    for (int r = 0; r < kRowsPerPass; ++r)
        horizontal_row(rows[r], outs[r], first, weights, taps, outputs);
}

void vertical_scalar(const std::uint8_t* const* rows, const std::int16_t* weights, int taps,
                     std::size_t bytes, std::uint8_t* out) {
    vertical_scalar_from(0, rows, weights, taps, bytes, out);
}

}  // namespace

void vertical_scalar_from(std::size_t from, const std::uint8_t* const* rows,
                          const std::int16_t* weights, int taps, std::size_t bytes,
                          std::uint8_t* out) {
    for (std::size_t i = from; i < bytes; ++i) {
        std::int32_t sum = kRoundingBias;
        for (int k = 0; k < taps; ++k) sum += weights[k] * rows[k][i];
        out[i] = to_sample(sum);
    }
}

ResampleKernels scalar_kernels() { return {"scalar", horizontal_scalar, vertical_scalar}; }

}  // namespace pixmerle
