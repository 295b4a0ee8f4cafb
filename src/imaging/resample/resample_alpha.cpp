#include "imaging/resample/resample_alpha.h"

#include <array>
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

// straight[a][c]: round(c x 255 / a), at most 255; 0 for a = 0. Built once.
const std::array<std::uint8_t, 256 * 256>& straight_table() {
    static const auto table = [] {
        std::array<std::uint8_t, 256 * 256> values{};
        for (unsigned a = 1; a < 256; ++a)
            for (unsigned c = 0; c < 256; ++c) {
                const unsigned straight = (c * 255 + a / 2) / a;
                values[a * 256 + c] = static_cast<std::uint8_t>(straight > 255 ? 255 : straight);
            }
        return values;
    }();
    return table;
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

void unpremultiply_row(std::uint8_t* bgra, std::size_t pixels) {
    const std::uint8_t* table = straight_table().data();
    for (std::size_t i = 0; i < pixels; ++i) {
        std::uint8_t* pixel = bgra + i * 4;
        const std::uint8_t* row = table + std::size_t{pixel[3]} * 256;
        pixel[0] = row[pixel[0]];
        pixel[1] = row[pixel[1]];
        pixel[2] = row[pixel[2]];
    }
}

}  // namespace pixmerle
