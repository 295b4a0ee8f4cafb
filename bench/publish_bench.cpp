// What durable publishing costs per file: publish_file (data synced before the name,
// folder synced after) against the same bytes written plainly under a new name (no
// sync). The difference is the price of the syncs. Files go into a fresh folder in the
// current directory, so run it on the file system you want to measure.
//
//   publish_bench [benchmark options]
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/file_publish.h"

namespace {

using namespace pixmerle;
namespace fs = std::filesystem;

// A folder of the current directory for one benchmark, removed afterwards.
class BenchFolder {
  public:
    BenchFolder() {
        std::string pattern = (fs::current_path() / "publish-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~BenchFolder() { fs::remove_all(path_); }
    fs::path file(long long number) const { return path_ / (std::to_string(number) + ".png"); }

  private:
    fs::path path_;
};

std::string bytes_of_size(benchmark::State& state) {
    return std::string(static_cast<std::size_t>(state.range(0)), '\x5a');
}

void BM_PublishDurably(benchmark::State& state) {
    const BenchFolder folder;
    const std::string bytes = bytes_of_size(state);
    long long number = 0;
    for (auto _ : state) publish_file(folder.file(number++), bytes, PublishMode::NeverReplace);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_WritePlainly(benchmark::State& state) {
    const BenchFolder folder;
    const std::string bytes = bytes_of_size(state);
    long long number = 0;
    for (auto _ : state) {
        std::ofstream out(folder.file(number++), std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

// A small thumbnail, a typical resized photo, a large PNG.
BENCHMARK(BM_PublishDurably)
    ->Arg(16 << 10)
    ->Arg(1 << 20)
    ->Arg(8 << 20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePlainly)
    ->Arg(16 << 10)
    ->Arg(1 << 20)
    ->Arg(8 << 20)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
