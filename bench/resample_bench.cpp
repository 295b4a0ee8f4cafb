// The bicubic redraw of a 6000 x 4000 photo-sized source, with each kernel set this
// processor runs: the scalar reference, SSE2, and AVX2 where present (the one redraw() uses
// is marked dispatched).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "imaging/resample/resample.h"
#include "imaging/resample/resample_kernels.h"

namespace {

using pixmerle::Image;
using pixmerle::Raster;

// Smooth gradients with noise on top: neither flat (which caches would flatter) nor pure noise.
const Image& photo_sized_source(bool opaque) {
    // The fixed seed gives every run the same pixels. Each channel is a slow gradient plus grain
    // from 0 to 31, wrapped to a byte. The alpha runs from 128 to 255 along each 128-column
    // stretch, so x = 200 gives 128 + 72 = 200.
    static const auto make = [](bool is_opaque) {
        Image image{6000, 4000, is_opaque, std::vector<std::uint8_t>(std::size_t{6000} * 4000 * 4)};
        std::minstd_rand random(42);
        std::uint8_t* p = image.bgra.data();
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x, p += 4) {
                const unsigned grain = random() & 31;
                p[0] = static_cast<std::uint8_t>((x / 24 + grain) & 255);
                p[1] = static_cast<std::uint8_t>((y / 16 + grain) & 255);
                p[2] = static_cast<std::uint8_t>(((x + y) / 40 + grain) & 255);
                p[3] = is_opaque ? 255 : static_cast<std::uint8_t>(128 + (x & 127));
            }
        return image;
    };
    // Both sources, 96,000,000 bytes each, are built on the first call, even if only one kind is
    // benchmarked.
    static const Image opaque_source = make(true);
    static const Image alpha_source = make(false);
    return opaque ? opaque_source : alpha_source;
}

void redraw_into(benchmark::State& state, const pixmerle::ResampleKernels& kernels, bool opaque) {
    const Image& source = photo_sized_source(opaque);
    Raster target;
    // The target is sized once from the two arguments, so its allocation stays out of the timed
    // loop.
    target.set_size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        pixmerle::redraw_with(source, target, kernels);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(kernels.name);
}

void register_all() {
    const auto sets = pixmerle::supported_kernels();
    for (const auto& kernels : sets) {
        for (const bool opaque : {true, false}) {
            // Finds the set `redraw()` would pick by comparing names.
            const bool dispatched = kernels.name == std::string(pixmerle::fastest_kernels().name);
            const std::string name = std::string("redraw_6000x4000/") + kernels.name +
                                     (dispatched ? "(dispatched)" : "") +
                                     (opaque ? "/opaque" : "/alpha");
            // 3000 x 2000 halves each side; 800 x 533 keeps 3:2 to the nearest pixel (4000 / 7.5 =
            // 533.3).
            benchmark::RegisterBenchmark(name.c_str(), redraw_into, kernels, opaque)
                ->Args({3000, 2000})
                ->Args({800, 533})
                ->Unit(benchmark::kMillisecond)
                ->MinTime(kernels.name == std::string("scalar") ? 0.5 : 1.0);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    register_all();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
