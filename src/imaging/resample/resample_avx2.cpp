// AVX2 kernels, compiled for AVX2 function by function so that nothing else in this file
// (or any inline function it uses) can leak AVX2 code to processors without it.
#if defined(__x86_64__)

#include <immintrin.h>

#include <cstring>

#include "imaging/resample/resample_kernels.h"

#define PIXMERLE_AVX2 __attribute__((target("avx2")))

namespace pixmerle {
namespace {

PIXMERLE_AVX2 __m256i weight_pair(const std::int16_t* weights) {
    std::int32_t pair;
    std::memcpy(&pair, weights, sizeof pair);
    return _mm256_set1_epi32(pair);
}

PIXMERLE_AVX2 __m256i two_rows(const std::uint8_t* low, const std::uint8_t* high) {
    return _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

PIXMERLE_AVX2 void store_pixel(std::uint8_t* out, int x, std::int32_t pixel) {
    std::memcpy(out + static_cast<std::size_t>(x) * 4, &pixel, sizeof pixel);
}

// Rows 2i and 2i + 1 share one register (a 128-bit lane each): each weight pair is loaded
// once for all rows of the pass.
PIXMERLE_AVX2 void horizontal_avx2(const std::uint8_t* const* rows, std::uint8_t* const* outs,
                                   const int* first, const std::int16_t* weights, int taps,
                                   int outputs) {
    constexpr int kRegisters = kRowsPerPass / 2;
    static_assert(kRegisters % 2 == 0, "rows are packed four at a time");
    // Pixels p0 p1 (p2 p3) of a lane become 16-bit b0 b1 g0 g1 r0 r1 a0 a1 (b2 b3 ...).
    const __m256i pair_first =
        _mm256_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1,  //
                         0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1);
    const __m256i pair_second =
        _mm256_setr_epi8(8, -1, 12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1,  //
                         8, -1, 12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1);
    // Local copies: the stores below could alias the pointer arrays as far as the compiler knows.
    const std::uint8_t* in[kRowsPerPass];
    std::uint8_t* out[kRowsPerPass];
    for (int r = 0; r < kRowsPerPass; ++r) {
        in[r] = rows[r];
        out[r] = outs[r];
    }
    for (int x = 0; x < outputs; ++x) {
        const std::size_t offset = static_cast<std::size_t>(first[x]) * 4;
        const std::int16_t* weight =
            weights + static_cast<std::size_t>(x) * static_cast<std::size_t>(taps);
        __m256i sums[kRegisters];
        for (__m256i& sum : sums) sum = _mm256_set1_epi32(kRoundingBias);
        for (int k = 0; k < taps; k += 4) {
            const __m256i weight01 = weight_pair(weight + k);
            const __m256i weight23 = weight_pair(weight + k + 2);
            const std::size_t at = offset + static_cast<std::size_t>(k) * 4;
            for (int i = 0; i < kRegisters; ++i) {
                const __m256i pixels = two_rows(in[2 * i] + at, in[2 * i + 1] + at);
                sums[i] = _mm256_add_epi32(
                    sums[i], _mm256_madd_epi16(_mm256_shuffle_epi8(pixels, pair_first), weight01));
                sums[i] = _mm256_add_epi32(
                    sums[i], _mm256_madd_epi16(_mm256_shuffle_epi8(pixels, pair_second), weight23));
            }
        }
        for (int i = 0; i < kRegisters; i += 2) {
            // Lane 0 ends as pixels of rows 2i and 2i + 2, lane 1 as those of 2i + 1 and 2i + 3.
            const __m256i words = _mm256_packs_epi32(_mm256_srai_epi32(sums[i], kWeightBits),
                                                     _mm256_srai_epi32(sums[i + 1], kWeightBits));
            const __m256i samples = _mm256_packus_epi16(words, words);
            const __m128i low_lane = _mm256_castsi256_si128(samples);
            const __m128i high_lane = _mm256_extracti128_si256(samples, 1);
            store_pixel(out[2 * i], x, _mm_cvtsi128_si32(low_lane));
            store_pixel(out[2 * i + 1], x, _mm_cvtsi128_si32(high_lane));
            store_pixel(out[2 * i + 2], x, _mm_extract_epi32(low_lane, 1));
            store_pixel(out[2 * i + 3], x, _mm_extract_epi32(high_lane, 1));
        }
    }
}

// As the SSE2 loop, 32 bytes per step; unpack and pack stay within 128-bit lanes, so the
// bytes come out in their original order.
PIXMERLE_AVX2 void vertical_avx2(const std::uint8_t* const* rows, const std::int16_t* weights,
                                 int taps, std::size_t bytes, std::uint8_t* out) {
    constexpr std::size_t kStep = 32;
    const __m256i zero = _mm256_setzero_si256();
    std::size_t i = 0;
    for (; i + kStep <= bytes; i += kStep) {
        __m256i sum0 = _mm256_set1_epi32(kRoundingBias);
        __m256i sum1 = sum0;
        __m256i sum2 = sum0;
        __m256i sum3 = sum0;
        for (int k = 0; k < taps; k += 2) {
            const __m256i weight = weight_pair(weights + k);
            const __m256i upper = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k] + i));
            const __m256i lower =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k + 1] + i));
            const __m256i low_bytes = _mm256_unpacklo_epi8(upper, lower);
            const __m256i high_bytes = _mm256_unpackhi_epi8(upper, lower);
            sum0 = _mm256_add_epi32(
                sum0, _mm256_madd_epi16(_mm256_unpacklo_epi8(low_bytes, zero), weight));
            sum1 = _mm256_add_epi32(
                sum1, _mm256_madd_epi16(_mm256_unpackhi_epi8(low_bytes, zero), weight));
            sum2 = _mm256_add_epi32(
                sum2, _mm256_madd_epi16(_mm256_unpacklo_epi8(high_bytes, zero), weight));
            sum3 = _mm256_add_epi32(
                sum3, _mm256_madd_epi16(_mm256_unpackhi_epi8(high_bytes, zero), weight));
        }
        const __m256i words_low = _mm256_packs_epi32(_mm256_srai_epi32(sum0, kWeightBits),
                                                     _mm256_srai_epi32(sum1, kWeightBits));
        const __m256i words_high = _mm256_packs_epi32(_mm256_srai_epi32(sum2, kWeightBits),
                                                      _mm256_srai_epi32(sum3, kWeightBits));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_packus_epi16(words_low, words_high));
    }
    vertical_scalar_from(i, rows, weights, taps, bytes, out);
}

}  // namespace

ResampleKernels avx2_kernels() { return {"avx2", horizontal_avx2, vertical_avx2}; }

}  // namespace pixmerle

#endif
