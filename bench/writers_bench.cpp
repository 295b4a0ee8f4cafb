// The four output writers on a 3000 x 2000 photo-like raster (smooth shading, edges and
// fine grain), each writing a real file into the temporary folder.
//
//   writers_bench [benchmark options]          run the benchmarks
//   writers_bench --write-ppm FILE             the same pixels as a binary PPM (for cjpeg)
//   writers_bench --encode-jpeg IN.ppm OUT N   JPGSaveToFile on a PPM N times: mean ms per call
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "codecs/bmp/bmp_writer.h"
#include "codecs/gif/gif_writer.h"
#include "codecs/jpeg/jpeg_writer.h"
#include "codecs/png/png_writer.h"
#include "imaging/pixels/raster.h"

namespace {

using namespace pixmerle;

constexpr int kWidth = 3000;
constexpr int kHeight = 2000;

// The value is clamped to 0..255 before rounding, so overshoot saturates instead of wrapping. For
// example, 262.4 gives 255 and -3.2 gives 0.
std::uint8_t to_byte(double value) {
    return static_cast<std::uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, value))));
}

// The pixels are a vertical gradient, a disc of radius 400 centred at (1800, 700), a ±40
// sine-cosine shading and per-pixel grain. The grain comes from a linear congruential generator
// seeded with 12345, so every call yields identical pixels.
Raster photo_like_raster() {
    Raster raster;
    raster.set_size(kWidth, kHeight);
    std::uint32_t grain = 12345;
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t* pixel = raster.row(y);
        for (int x = 0; x < kWidth; ++x, pixel += 4) {
            grain = grain * 1664525u + 1013904223u;
            // The generator's top 8 bits (0..255) are divided by 32 and shifted down by 4, giving
            // grain from -4 to about +3.97.
            const double noise = static_cast<double>(grain >> 24) / 32.0 - 4.0;
            const double sky = 90.0 + 100.0 * y / kHeight;
            const bool in_disc = (x - 1800) * (x - 1800) + (y - 700) * (y - 700) < 400 * 400;
            const double shade = 40.0 * std::sin(x / 150.0) * std::cos(y / 110.0);
            pixel[0] = to_byte((in_disc ? 40.0 : sky + 50.0) + shade + noise);
            pixel[1] = to_byte((in_disc ? 150.0 : sky) + 0.7 * shade + noise);
            pixel[2] = to_byte((in_disc ? 220.0 : 255.0 - sky) - shade + noise);
            // Alpha is 255 on every pixel.
            pixel[3] = 255;
        }
    }
    return raster;
}

const Raster& bench_raster() {
    // The raster is built once, on first use, and shared by every benchmark and by write_ppm.
    // run_writer fetches it before its timed loop, so generation is never timed.
    static const Raster raster = photo_like_raster();
    return raster;
}

template <class Save>
void run_writer(benchmark::State& state, Save save, const char* name) {
    const Raster& raster = bench_raster();
    const auto file = std::filesystem::temp_directory_path() / name;
    // Removing a leftover from an earlier run means the first iteration writes a new file, like
    // the rest.
    std::filesystem::remove(file);
    for (auto _ : state) {
        benchmark::DoNotOptimize(save(raster, file));
        // Deleting the file is kept out of the timing, so each iteration measures one write to a
        // missing file.
        state.PauseTiming();
        std::filesystem::remove(file);
        state.ResumeTiming();
    }
    // kIsRate divides the total by the elapsed time. For example, 10 iterations of 6 MPix give 60
    // MPix over the run's seconds.
    state.counters["MPix/s"] = benchmark::Counter(
        double(kWidth) * kHeight * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_PNG(benchmark::State& state) {
    run_writer(
        state, [](const Raster& r, const auto& f) { return PNGSaveToFile(r, f); },
        "pixmerle-bench.png");
}
void BM_JPEG(benchmark::State& state) {
    run_writer(
        state, [](const Raster& r, const auto& f) { return JPGSaveToFile(r, f); },
        "pixmerle-bench.jpg");
}
void BM_GIF(benchmark::State& state) {
    run_writer(
        state, [](const Raster& r, const auto& f) { return GIFSaveToFile(r, f); },
        "pixmerle-bench.gif");
}
void BM_BMP(benchmark::State& state) {
    run_writer(
        state, [](const Raster& r, const auto& f) { return BMPSaveToFile(r, f); },
        "pixmerle-bench.bmp");
}

BENCHMARK(BM_PNG)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JPEG)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GIF)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BMP)->Unit(benchmark::kMillisecond);

int write_ppm(const char* path) {
    const Raster& raster = bench_raster();
    std::ofstream out(path, std::ios::binary);
    // The binary PPM header holds the magic, the width and height, and the maximum sample of 255.
    out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t* p = raster.row(y) + 4 * x;
            // The raster holds BGRA while PPM wants RGB, so bytes 2, 1 and 0 are written and alpha
            // is dropped.
            const char rgb[3] = {static_cast<char>(p[2]), static_cast<char>(p[1]),
                                 static_cast<char>(p[0])};
            out.write(rgb, 3);
        }
    return out ? 0 : 1;
}

// Reads the PPM written by write_ppm (no comments) and encodes it like the batch does,
// timing only the writer.
int encode_jpeg(const char* ppm, const char* output, int runs) {
    std::ifstream in(ppm, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    // This skips the single whitespace byte after the maximum, where the samples begin.
    in.get();
    // Only 8-bit binary PPM is taken; anything else returns 1.
    if (magic != "P6" || maximum != 255) return 1;
    Raster raster;
    raster.set_size(width, height);
    std::string row(static_cast<std::size_t>(width) * 3, '\0');
    for (int y = 0; y < height; ++y) {
        in.read(row.data(), static_cast<std::streamsize>(row.size()));
        std::uint8_t* p = raster.row(y);
        for (int x = 0; x < width; ++x, p += 4) {
            // RGB goes back to the raster's BGRA order, and the alpha bytes are not written here.
            p[0] = static_cast<std::uint8_t>(row[3 * x + 2]);
            p[1] = static_cast<std::uint8_t>(row[3 * x + 1]);
            p[2] = static_cast<std::uint8_t>(row[3 * x]);
        }
    }
    // A truncated file leaves the stream failed, which is caught here after the loop. A runs value
    // below 1 would make the mean divide by zero.
    if (!in || runs < 1) return 1;
    std::chrono::steady_clock::duration total{};
    for (int run = 0; run < runs; ++run) {
        // As in run_writer, every timed call writes to a missing file, and the removal is not
        // timed.
        std::filesystem::remove(output);
        const auto start = std::chrono::steady_clock::now();
        // Any result other than Written returns 1 without printing.
        if (JPGSaveToFile(raster, output) != WriteResult::Written) return 1;
        total += std::chrono::steady_clock::now() - start;
    }
    std::printf("JPGSaveToFile: %.1f ms per call (mean of %d)\n",
                std::chrono::duration<double, std::milli>(total).count() / runs, runs);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    // Each tool mode is taken only with its exact argument count. Everything else, benchmark flags
    // included, goes to Google Benchmark.
    if (mode == "--write-ppm" && argc == 3) return write_ppm(argv[2]);
    if (mode == "--encode-jpeg" && argc == 5)
        return encode_jpeg(argv[2], argv[3], std::atoi(argv[4]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
