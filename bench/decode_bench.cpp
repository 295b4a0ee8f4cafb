// Decoding speed on real files, as the batch decodes them (read the file, decode by
// content). Each file named on the command line becomes one benchmark.
//
//   decode_bench [benchmark options] FILE...
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/error.h"
#include "imaging/decode.h"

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
        benchmark::RegisterBenchmark(file.filename().string().c_str(), decode_one, file)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
