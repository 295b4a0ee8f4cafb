// Prints how far shrink on load moves a redraw: the scale the batch's decode chooses for
// FILE redrawn to WIDTH x HEIGHT, and the PSNR of that redraw against the full-scale one.
// Usage: redraw_psnr FILE WIDTH HEIGHT   (bench/compare-peers runs it per case)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "codecs/open_source.h"
#include "imaging/resample/resample.h"

namespace {

struct Redraw {
    pixmerle::Raster raster;
    int decoded_width = 0;
};

Redraw redrawn(const char* file, int width, int height, bool allow_reduced_scale) {
    Redraw result;
    const auto source = pixmerle::open_source(file);
    source->start(width, height, allow_reduced_scale);
    result.decoded_width = source->layout().width;
    result.raster.set_size(width, height);
    pixmerle::redraw(*source, result.raster);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: redraw_psnr FILE WIDTH HEIGHT\n");
        return 2;
    }
    try {
        const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
        const Redraw reduced = redrawn(argv[1], width, height, true);
        const Redraw full = redrawn(argv[1], width, height, false);
        double squares = 0;
        const std::size_t bytes = full.raster.stride() * static_cast<std::size_t>(height);
        for (std::size_t i = 0; i < bytes; ++i) {
            if (i % 4 == 3) continue;  // the fourth byte carries no colour
            const double d = reduced.raster.data()[i] - full.raster.data()[i];
            squares += d * d;
        }
        const double samples = static_cast<double>(bytes) * 3 / 4;
        const int denominator =
            (full.decoded_width + reduced.decoded_width / 2) / reduced.decoded_width;
        if (squares == 0)
            std::printf("1/%d identical\n", denominator);
        else
            std::printf("1/%d %.1f\n", denominator,
                        10 * std::log10(255.0 * 255.0 * samples / squares));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "redraw_psnr: %s\n", error.what());
        return 1;
    }
    return 0;
}
