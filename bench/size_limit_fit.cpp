// For bench/size-limit: each JPEG given, redrawn to a width, held to a size limit as
// pixmerle-batch --max-size does. One line per file: its name, the bytes written, the
// quality reached, the encodes it took, whether it shrank, and its time against one plain
// encode at the quality chosen.
// Usage: size_limit_fit WIDTH LIMIT_BYTES FILE...
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/error.h"
#include "batch/rule/target_size.h"
#include "batch/run/size_limit.h"
#include "codecs/open_source.h"
#include "codecs/registry.h"
#include "imaging/colour/viewing.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace pixmerle;
    if (argc < 4) {
        std::fprintf(stderr, "usage: size_limit_fit WIDTH LIMIT_BYTES FILE...\n");
        return 2;
    }
    const int width = std::atoi(argv[1]);
    const SizeLimit limit{.max_bytes = std::strtoull(argv[2], nullptr, 10)};
    const Codec& jpeg = codec_for(ImageFormat::Jpeg);
    std::printf("file\tbytes\tquality\tencodes\treduced\ttime_ratio\n");
    for (int i = 3; i < argc; ++i) {
        try {
            Raster raster;
            const auto redraw_at = [&](PixelSize size) {
                const auto source = open_source(argv[i]);
                redraw_for_viewing(*source, size, raster);
            };
            const auto source = open_source(argv[i]);
            const PixelSize shown = shown_size(*source);
            const PixelSize target{width, static_cast<int>(static_cast<long long>(width) *
                                                           shown.height / shown.width)};
            redraw_for_viewing(*source, target, raster);
            const WriterOptions options;
            auto start = Clock::now();
            jpeg.encode(raster, options);
            const double plain = seconds_since(start);
            start = Clock::now();
            const FittedOutput fitted =
                fit_to_limit(jpeg, options, limit, raster, redraw_at, argv[i]);
            const double fitting = seconds_since(start);
            std::printf("%s\t%zu\t%d\t%d\t%s\t%.2f\n", argv[i], fitted.bytes.size(),
                        fitted.quality.value_or(0), fitted.encodes, fitted.reduced ? "yes" : "no",
                        fitting / plain);
        } catch (const Error& e) {
            std::printf("%s\terror: %s\n", argv[i], e.what());
        }
    }
    return 0;
}
