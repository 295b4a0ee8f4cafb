// AVX2 kernels, compiled for AVX2 function by function so that nothing else in this file
// (or any inline function it uses) can leak AVX2 code to processors without it.
#if defined(__x86_64__)

#include <immintrin.h>

#include <cstring>

#include "imaging/resample_kernels.h"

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

// Rows 0 and 1 share one register (a 128-bit lane each), rows 2 and 3 another: each
// weight pair is loaded once for all four rows.
PIXMERLE_AVX2 void horizontal_avx2(const std::uint8_t* const* rows, std::uint8_t* const* outs,
                                   const int* first, const std::int16_t* weights, int taps,
                                   int outputs) {
    static_assert(kRowsPerPass == 4);
    // Pixels p0 p1 (p2 p3) of a lane become 16-bit b0 b1 g0 g1 r0 r1 a0 a1 (b2 b3 ...).
    const __m256i pair_first =
        _mm256_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1,  //
                         0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1);
    const __m256i pair_second =
        _mm256_setr_epi8(8, -1, 12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1,  //
                         8, -1, 12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1);
    // Local copies: the stores below could alias the pointer arrays as far as the compiler knows.
    const std::uint8_t* const in0 = rows[0];
    const std::uint8_t* const in1 = rows[1];
    const std::uint8_t* const in2 = rows[2];
    const std::uint8_t* const in3 = rows[3];
    std::uint8_t* const out0 = outs[0];
    std::uint8_t* const out1 = outs[1];
    std::uint8_t* const out2 = outs[2];
    std::uint8_t* const out3 = outs[3];
    for (int x = 0; x < outputs; ++x) {
        const std::size_t offset = static_cast<std::size_t>(first[x]) * 4;
        const std::uint8_t* row0 = in0 + offset;
        const std::uint8_t* row1 = in1 + offset;
        const std::uint8_t* row2 = in2 + offset;
        const std::uint8_t* row3 = in3 + offset;
        const std::int16_t* weight =
            weights + static_cast<std::size_t>(x) * static_cast<std::size_t>(taps);
        __m256i sum01 = _mm256_set1_epi32(kRoundingBias);
        __m256i sum23 = sum01;
        for (int k = 0; k < taps; k += 4) {
            const __m256i weight01 = weight_pair(weight + k);
            const __m256i weight23 = weight_pair(weight + k + 2);
            const __m256i pixels01 = two_rows(row0 + k * 4, row1 + k * 4);
            const __m256i pixels23 = two_rows(row2 + k * 4, row3 + k * 4);
            sum01 = _mm256_add_epi32(
                sum01, _mm256_madd_epi16(_mm256_shuffle_epi8(pixels01, pair_first), weight01));
            sum23 = _mm256_add_epi32(
                sum23, _mm256_madd_epi16(_mm256_shuffle_epi8(pixels23, pair_first), weight01));
            sum01 = _mm256_add_epi32(
                sum01, _mm256_madd_epi16(_mm256_shuffle_epi8(pixels01, pair_second), weight23));
            sum23 = _mm256_add_epi32(
                sum23, _mm256_madd_epi16(_mm256_shuffle_epi8(pixels23, pair_second), weight23));
        }
        // Lane 0 ends as pixels of rows 0 and 2, lane 1 as those of rows 1 and 3.
        const __m256i words = _mm256_packs_epi32(_mm256_srai_epi32(sum01, kWeightBits),
                                                 _mm256_srai_epi32(sum23, kWeightBits));
        const __m256i samples = _mm256_packus_epi16(words, words);
        const __m128i rows02 = _mm256_castsi256_si128(samples);
        const __m128i rows13 = _mm256_extracti128_si256(samples, 1);
        store_pixel(out0, x, _mm_cvtsi128_si32(rows02));
        store_pixel(out1, x, _mm_cvtsi128_si32(rows13));
        store_pixel(out2, x, _mm_extract_epi32(rows02, 1));
        store_pixel(out3, x, _mm_extract_epi32(rows13, 1));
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
