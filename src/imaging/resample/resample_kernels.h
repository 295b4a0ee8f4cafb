// The two inner loops of the bicubic redraw, in interchangeable sets: a scalar reference
// and SIMD versions that give the same bytes. All work on 8-bit BGRA samples with the
// fixed-point tables of resample_coefficients.h: each output starts at kRoundingBias, adds
// weight x sample, shifts right by kWeightBits and is clamped to 0..255.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/resample/resample_coefficients.h"

namespace pixmerle {

// Resamples kRowsPerPass rows at once along x (the SIMD sets share each weight load among
// them); fewer rows are passed by repeating the last row and its output. Each row must
// hold max(source width, table.taps) pixels; the table is built with windows_inside_source
// and a tap multiple of kHorizontalTapMultiple; every output receives `outputs` pixels.
inline constexpr int kRowsPerPass = 8;
using HorizontalKernel = void (*)(const std::uint8_t* const* rows, std::uint8_t* const* outs,
                                  const int* first, const std::int16_t* weights, int taps,
                                  int outputs);

// One output row as the weighted sum of `taps` source rows (same length, `bytes` bytes);
// `taps` is a multiple of kVerticalTapMultiple.
using VerticalKernel = void (*)(const std::uint8_t* const* rows, const std::int16_t* weights,
                                int taps, std::size_t bytes, std::uint8_t* out);

inline constexpr int kHorizontalTapMultiple = 4;
inline constexpr int kVerticalTapMultiple = 2;

struct ResampleKernels {
    const char* name;
    HorizontalKernel horizontal;
    VerticalKernel vertical;
};

ResampleKernels scalar_kernels();

// Every set this processor can run, the scalar reference first.
std::vector<ResampleKernels> supported_kernels();

// The fastest set this processor can run, chosen once.
const ResampleKernels& fastest_kernels();

// The scalar vertical loop for bytes [from, bytes) only: the SIMD sets finish a row with
// it after their last full vector.
void vertical_scalar_from(std::size_t from, const std::uint8_t* const* rows,
                          const std::int16_t* weights, int taps, std::size_t bytes,
                          std::uint8_t* out);

#if defined(__x86_64__)
ResampleKernels sse2_kernels();
ResampleKernels avx2_kernels();  // only where the processor has AVX2
#endif

struct Image;
class Raster;
class RowSource;

// redraw() (resample.h) with a chosen kernel set, so that the sets can be compared.
void redraw_with(const Image& source, Raster& target, const ResampleKernels& kernels);
void redraw_with(RowSource& source, Raster& target, const ResampleKernels& kernels);

}  // namespace pixmerle
