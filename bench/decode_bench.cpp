// Decoding speed on real files, as the batch decodes them (read the file, decode by
// content), and the batch's whole image step at 50 % without the writing (decode, size
// rule on the shown size, redraw, turn upright, convert to sRGB). Each file named on the
// command line becomes one benchmark of each; compare an untagged photo with the same
// photo tagged with an orientation or a profile (bench/make_viewing_photos.sh).
//
//   decode_bench [benchmark options] FILE...
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/error.h"
#include "codecs/open_source.h"
#include "imaging/colour/viewing.h"

namespace {

void decode_one(benchmark::State& state, const std::filesystem::path& file) {
    double pixels = 0;
    for (auto _ : state) {
        const pixmerle::Image image = pixmerle::decode_file(file);
        pixels += double(image.width) * image.height;
        benchmark::DoNotOptimize(image.bgra.data());
    }
    state.counters["MPix/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsRate);
}

void half_size(benchmark::State& state, const std::filesystem::path& file) {
    pixmerle::Raster raster;
    for (auto _ : state) {
        const pixmerle::Image image = pixmerle::decode_file(file);
        const pixmerle::PixelSize shown = pixmerle::shown_size(image);
        pixmerle::redraw_for_viewing(image, {shown.width / 2, shown.height / 2}, raster);
        benchmark::DoNotOptimize(raster.data());
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: decode_bench [benchmark options] FILE...\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path file = argv[i];
        try {
            pixmerle::decode_file(file);
        } catch (const pixmerle::Error& error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
        const std::string name = file.filename().string();
        benchmark::RegisterBenchmark(name.c_str(), decode_one, file)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((name + "/half_upright_srgb").c_str(), half_size, file)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
