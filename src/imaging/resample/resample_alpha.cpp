#include "imaging/resample/resample_alpha.h"

#include <cstring>

namespace pixmerle {
namespace {

// Each pixel is handled as one little-endian 32-bit word, B in the low byte, with two
// channels side by side in 16-bit halves: straight-line integer code on whole words, which
// the compiler turns into vector code.
constexpr std::uint32_t kLowBytes = 0x00FF00FFu;

std::uint32_t load_pixel(const std::uint8_t* p) {
    std::uint32_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

void store_pixel(std::uint8_t* p, std::uint32_t word) { std::memcpy(p, &word, sizeof word); }

// round(v / 255) in both 16-bit halves, each v at most 255 * 255.
std::uint32_t divide_halves_by_255(std::uint32_t halves) {
    const std::uint32_t biased = halves + 0x00800080u;
    return ((biased + ((biased >> 8) & kLowBytes)) >> 8) & kLowBytes;
}

}  // namespace

void premultiply_row(const std::uint8_t* bgra, std::size_t pixels, std::uint8_t* out) {
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint32_t pixel = load_pixel(bgra + i * 4);
        const std::uint32_t alpha = pixel >> 24;
        const std::uint32_t blue_red = divide_halves_by_255((pixel & kLowBytes) * alpha);
        const std::uint32_t green = divide_halves_by_255(((pixel >> 8) & 0xFFu) * alpha);
        store_pixel(out + i * 4, blue_red | (green << 8) | (pixel & 0xFF000000u));
    }
}

void composite_over_white(std::uint8_t* bgra, std::size_t pixels) {
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint32_t pixel = load_pixel(bgra + i * 4);
        const std::uint32_t uncovered = 255u - (pixel >> 24);
        // Channel + uncovered is at most 510: bit 8 of a half says it went past 255.
        const std::uint32_t blue_red = (pixel & kLowBytes) + uncovered * 0x00010001u;
        const std::uint32_t green = ((pixel >> 8) & 0xFFu) + uncovered;
        const std::uint32_t blue_red_full = (((blue_red >> 8) & 0x00010001u) * 0xFFu) | blue_red;
        const std::uint32_t green_full = (((green >> 8) & 1u) * 0xFFu) | green;
        store_pixel(bgra + i * 4,
                    0xFF000000u | (blue_red_full & kLowBytes) | ((green_full & 0xFFu) << 8));
    }
}

}  // namespace pixmerle
