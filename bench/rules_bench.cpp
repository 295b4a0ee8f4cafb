// The redraw each size rule asks of a 20 MP (5472 x 3648) photo-sized source, without the
// decoding and the writing: a fill cuts its window in the same one pass as the one-side
// and fit rules scale the whole, so it must cost no more per output pixel. bench/rule_costs
// measures the whole command line with its peak memory.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>

#include "batch/rule/rule_label.h"
#include "batch/rule/target_size.h"
#include "imaging/resample/resample.h"

namespace {

using pixmerle::ChosenSide;
using pixmerle::Image;
using pixmerle::Raster;
using pixmerle::ResizeMode;
using pixmerle::ResizeRule;

constexpr int kWidth = 5472;
constexpr int kHeight = 3648;

// Smooth gradients with grain on top: neither flat (which caches would flatter) nor noise.
const Image& photo() {
    static const Image image = [] {
        Image made{kWidth, kHeight, true,
                   std::vector<std::uint8_t>(std::size_t{kWidth} * kHeight * 4)};
        std::minstd_rand random(42);
        std::uint8_t* p = made.bgra.data();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x, p += 4) {
                const unsigned grain = random() & 31;
                p[0] = static_cast<std::uint8_t>((x / 24 + grain) & 255);
                p[1] = static_cast<std::uint8_t>((y / 16 + grain) & 255);
                p[2] = static_cast<std::uint8_t>(((x + y) / 40 + grain) & 255);
                p[3] = 255;
            }
        return made;
    }();
    return image;
}

void redraw_by_rule(benchmark::State& state, const ResizeRule& rule) {
    const pixmerle::TargetSize target = pixmerle::compute_target_size(rule, kWidth, kHeight);
    Raster raster;
    raster.set_size(target.width, target.height);
    for (auto _ : state) {
        if (target.window)
            pixmerle::redraw(photo(), *target.window, raster);
        else
            pixmerle::redraw(photo(), raster);
        benchmark::DoNotOptimize(raster.data());
        benchmark::ClobberMemory();
    }
    const double outputs = double(target.width) * target.height;
    state.counters["out_MPix"] = outputs / 1e6;
    state.counters["ns/out_px"] =
        benchmark::Counter(outputs * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const ResizeRule rules[] = {
        {ResizeMode::ByOneSide, "1920", "", ChosenSide::Width},
        {ResizeMode::LongEdge, "1920", "", ChosenSide::Width},
        {ResizeMode::FitBox, "1920", "1080", ChosenSide::Width},
        {ResizeMode::FillBox, "1920", "1080", ChosenSide::Width},
        {ResizeMode::FillBox, "1080", "1080", ChosenSide::Width},
        {ResizeMode::FillBox, "3000", "3000", ChosenSide::Width},
    };
    for (const ResizeRule& rule : rules) {
        benchmark::RegisterBenchmark(("redraw_20MP/" + pixmerle::rule_label(rule)).c_str(),
                                     redraw_by_rule, rule)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
