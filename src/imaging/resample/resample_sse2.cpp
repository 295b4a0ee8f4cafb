// SSE2 kernels: the x86-64 baseline. pmaddwd multiplies pairs of 16-bit samples by pairs of
// Q14 weights and adds each pair into one 32-bit accumulator.
#if defined(__x86_64__)

#include <emmintrin.h>

#include <cstring>

#include "imaging/resample/resample_kernels.h"

namespace pixmerle {
namespace {

// Two neighbouring weights as one 32-bit lane, repeated: the pmaddwd partner of a pair of
// samples of the same channel.
__m128i weight_pair(const std::int16_t* weights) {
    std::int32_t pair;
    std::memcpy(&pair, weights, sizeof pair);
    return _mm_set1_epi32(pair);
}

void horizontal_row(const std::uint8_t* row, std::uint8_t* out, const int* first,
                    const std::int16_t* weights, int taps, int outputs) {
    const __m128i zero = _mm_setzero_si128();
    for (int x = 0; x < outputs; ++x) {
        const std::uint8_t* source = row + static_cast<std::size_t>(first[x]) * 4;
        const std::int16_t* weight =
            weights + static_cast<std::size_t>(x) * static_cast<std::size_t>(taps);
        __m128i sum = _mm_set1_epi32(kRoundingBias);
        for (int k = 0; k < taps; k += 4) {
            // Pixels p0 p1 p2 p3 become b0 b1 g0 g1 r0 r1 a0 a1 | b2 b3 g2 g3 ... as bytes.
            const __m128i pixels =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + k * 4));
            const __m128i even_odd = _mm_shuffle_epi32(pixels, _MM_SHUFFLE(3, 1, 2, 0));
            const __m128i paired =
                _mm_unpacklo_epi8(even_odd, _mm_unpackhi_epi64(even_odd, even_odd));
            sum = _mm_add_epi32(
                sum, _mm_madd_epi16(_mm_unpacklo_epi8(paired, zero), weight_pair(weight + k)));
            sum = _mm_add_epi32(
                sum, _mm_madd_epi16(_mm_unpackhi_epi8(paired, zero), weight_pair(weight + k + 2)));
        }
        const __m128i words = _mm_packs_epi32(_mm_srai_epi32(sum, kWeightBits), zero);
        const std::int32_t pixel = _mm_cvtsi128_si32(_mm_packus_epi16(words, zero));
        std::memcpy(out + static_cast<std::size_t>(x) * 4, &pixel, sizeof pixel);
    }
}

void horizontal_sse2(const std::uint8_t* const* rows, std::uint8_t* const* outs, const int* first,
                     const std::int16_t* weights, int taps, int outputs) {
    for (int r = 0; r < kRowsPerPass; ++r)
        horizontal_row(rows[r], outs[r], first, weights, taps, outputs);
}

// Rows are taken in pairs; their bytes are interleaved so that each 32-bit lane holds the
// same byte of both rows as two 16-bit samples.
void vertical_sse2(const std::uint8_t* const* rows, const std::int16_t* weights, int taps,
                   std::size_t bytes, std::uint8_t* out) {
    constexpr std::size_t kStep = 16;
    const __m128i zero = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + kStep <= bytes; i += kStep) {
        __m128i sum0 = _mm_set1_epi32(kRoundingBias);
        __m128i sum1 = sum0;
        __m128i sum2 = sum0;
        __m128i sum3 = sum0;
        for (int k = 0; k < taps; k += 2) {
            const __m128i weight = weight_pair(weights + k);
            const __m128i upper = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + i));
            const __m128i lower =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k + 1] + i));
            const __m128i low_bytes = _mm_unpacklo_epi8(upper, lower);
            const __m128i high_bytes = _mm_unpackhi_epi8(upper, lower);
            sum0 = _mm_add_epi32(sum0, _mm_madd_epi16(_mm_unpacklo_epi8(low_bytes, zero), weight));
            sum1 = _mm_add_epi32(sum1, _mm_madd_epi16(_mm_unpackhi_epi8(low_bytes, zero), weight));
            sum2 = _mm_add_epi32(sum2, _mm_madd_epi16(_mm_unpacklo_epi8(high_bytes, zero), weight));
            sum3 = _mm_add_epi32(sum3, _mm_madd_epi16(_mm_unpackhi_epi8(high_bytes, zero), weight));
        }
        const __m128i words_low =
            _mm_packs_epi32(_mm_srai_epi32(sum0, kWeightBits), _mm_srai_epi32(sum1, kWeightBits));
        const __m128i words_high =
            _mm_packs_epi32(_mm_srai_epi32(sum2, kWeightBits), _mm_srai_epi32(sum3, kWeightBits));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_packus_epi16(words_low, words_high));
    }
    vertical_scalar_from(i, rows, weights, taps, bytes, out);
}

}  // namespace

ResampleKernels sse2_kernels() { return {"sse2", horizontal_sse2, vertical_sse2}; }

}  // namespace pixmerle

#endif
