// The two orders of converting a tagged photo to sRGB at 50 %: the profile applied to
// the source before the redraw, or to the redrawn raster after it (what the batch does).
// Times both and prints the mean and largest CIEDE2000 difference between their results.
//
//   colour_order_bench [benchmark options] FILE...   (files with an RGB or grey profile)
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "base/error.h"
#include "codecs/open_source.h"
#include "imaging/colour/srgb_conversion.h"
#include "imaging/colour/viewing.h"

namespace {

using pixmerle::Image;
using pixmerle::Raster;

// Halves the shown size with integer division, so an odd side loses its last pixel: a shown 4001 x
// 3000 becomes 2000 x 1500.
pixmerle::PixelSize half_of(const Image& image) {
    const pixmerle::PixelSize shown = pixmerle::shown_size(image);
    return {shown.width / 2, shown.height / 2};
}

// Hands the image over with its profile untouched, which is the order the batch uses.
void convert_after(const Image& image, Raster& raster) {
    pixmerle::redraw_for_viewing(image, half_of(image), raster);
}

// Converts every pixel of the full-size source in place (the byte count divided by four BGRA
// bytes). Clearing the profile afterwards leaves the redraw sRGB pixels with no profile left to
// apply a second time.
void convert_first(Image& image, Raster& raster) {
    pixmerle::SrgbConversion::for_bgra(image.metadata.icc_profile, image.metadata.model)
        .convert(image.bgra.data(), image.bgra.size() / 4);
    image.metadata.icc_profile.clear();
    pixmerle::redraw_for_viewing(image, half_of(image), raster);
}

struct DeltaE {
    double mean = 0;
    double worst = 0;
};

// Reads both rasters as sRGB BGRA, turns each pixel into Lab one at a time and compares them with
// CIEDE2000 at unit weights. The count comes from `a`, so `b` must hold at least as many pixels. A
// raster with no pixels divides 0 by 0, giving a NaN mean.
DeltaE difference(const Raster& a, const Raster& b) {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM to_lab = cmsCreateTransform(srgb, TYPE_BGRA_8, lab, TYPE_Lab_DBL,
                                              INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    DeltaE d;
    const std::size_t count = static_cast<std::size_t>(a.width()) * a.height();
    for (std::size_t i = 0; i < count; ++i) {
        cmsCIELab x, y;
        cmsDoTransform(to_lab, a.data() + 4 * i, &x, 1);
        cmsDoTransform(to_lab, b.data() + 4 * i, &y, 1);
        const double e = cmsCIE2000DeltaE(&x, &y, 1, 1, 1);
        d.mean += e;
        d.worst = std::max(d.worst, e);
    }
    // The mean is taken only after the loop; `worst` is the running maximum over all pixels.
    d.mean /= static_cast<double>(count);
    cmsDeleteTransform(to_lab);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
    return d;
}

// Decodes inside the loop, so each timing includes the decode as well as the redraw.
void time_after(benchmark::State& state, const std::filesystem::path& file) {
    Raster raster;
    for (auto _ : state) {
        const Image image = pixmerle::decode_file(file);
        convert_after(image, raster);
        benchmark::DoNotOptimize(raster.data());
    }
}

// The image cannot be const here because `convert_first` rewrites its pixels and clears its
// profile.
void time_first(benchmark::State& state, const std::filesystem::path& file) {
    Raster raster;
    for (auto _ : state) {
        Image image = pixmerle::decode_file(file);
        convert_first(image, raster);
        benchmark::DoNotOptimize(raster.data());
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: colour_order_bench [benchmark options] FILE...\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path file = argv[i];
        try {
            Image image = pixmerle::decode_file(file);
            Raster after, first;
            // This must come before `convert_first`, which changes `image` in place. In the other
            // order the after path would get converted pixels with no profile.
            convert_after(image, after);
            convert_first(image, first);
            const DeltaE d = difference(after, first);
            std::printf("%s: CIEDE2000 between the orders: mean %.3f, largest %.2f\n",
                        file.filename().c_str(), d.mean, d.worst);
        } catch (const pixmerle::Error& error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
        // Each file gets two benchmarks, named after its file name.
        const std::string name = file.filename().string();
        benchmark::RegisterBenchmark((name + "/convert_after").c_str(), time_after, file)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((name + "/convert_first").c_str(), time_first, file)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
