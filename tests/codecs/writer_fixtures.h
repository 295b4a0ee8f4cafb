// Rasters for the writer tests: built pixel by pixel from a function, or from seeded noise.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>

#include "imaging/pixels/raster.h"

namespace pixmerle::testing_rasters {

using Bgrx = std::array<std::uint8_t, 4>;

// A width x height raster whose pixel (x, y), counted from the top left, is pixel(x, y).
template <class PixelAt>
Raster raster_of(int width, int height, PixelAt pixel) {
    Raster raster;
    raster.set_size(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Bgrx value = pixel(x, y);
            std::uint8_t* at = raster.row(y) + 4 * x;
            for (int c = 0; c < 4; ++c) at[c] = value[static_cast<std::size_t>(c)];
        }
    return raster;
}

// Every byte, the fourth included, drawn from a seeded generator.
inline Raster noise_raster(int width, int height, unsigned seed) {
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    return raster_of(width, height, [&](int, int) {
        return Bgrx{
            static_cast<std::uint8_t>(byte(generator)), static_cast<std::uint8_t>(byte(generator)),
            static_cast<std::uint8_t>(byte(generator)), static_cast<std::uint8_t>(byte(generator))};
    });
}

// Smooth colour ramps: many colours, as in a photo.
inline Raster gradient_raster(int width, int height) {
    return raster_of(width, height, [&](int x, int y) {
        return Bgrx{static_cast<std::uint8_t>(255 * x / width),
                    static_cast<std::uint8_t>(255 * y / height),
                    static_cast<std::uint8_t>(255 * (x + y) / (width + height)), 0};
    });
}

}  // namespace pixmerle::testing_rasters
