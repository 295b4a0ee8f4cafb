// seeds: *.jpg *.png *.bmp *.tif *.gif *.webp *.heic *.avif
// Every codec's source decoder, opened from a file and started for a redraw, must give
// what decoding the whole file gives: the same redrawn pixels, or the same error. Anything
// else stops the fuzzer.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "base/error.h"
#include "codecs/open_source.h"
#include "imaging/resample/resample.h"

namespace {

struct Outcome {
    std::vector<std::uint8_t> pixels;
    std::string error;
    bool operator==(const Outcome&) const = default;
};

std::vector<std::uint8_t> bytes_of(const pixmerle::Raster& raster) {
    return {raster.data(), raster.data() + raster.stride() * std::size_t(raster.height())};
}

// Small targets keep each run quick; one keeps the source's height when it is small, the
// redraw's other path.
std::pair<int, int> target_for(int width, int height) {
    return {std::clamp(width / 2, 1, 48), height <= 48 ? std::max(height, 1) : 31};
}

Outcome whole(const std::filesystem::path& path, std::optional<std::pair<int, int>>& target) {
    try {
        const pixmerle::Image image = pixmerle::decode_file(path);
        target = target_for(image.width, image.height);
        pixmerle::Raster raster;
        raster.set_size(target->first, target->second);
        pixmerle::redraw(image, raster);
        return {bytes_of(raster), {}};
    } catch (const pixmerle::Error& error) {
        return {{}, error.what()};
    }
}

Outcome streamed(const std::filesystem::path& path, std::optional<std::pair<int, int>>& target) {
    try {
        const auto source = pixmerle::open_source(path);
        target = target_for(source->width(), source->height());
        source->start(target->first, target->second, false);
        pixmerle::Raster raster;
        raster.set_size(target->first, target->second);
        pixmerle::redraw(*source, raster);
        return {bytes_of(raster), {}};
    } catch (const pixmerle::Error& error) {
        return {{}, error.what()};
    }
}

// One scratch file for the process, removed when it exits.
struct ScratchFile {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("pixmerle-fuzz-stream-" + std::to_string(getpid()));
    ~ScratchFile() {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ScratchFile scratch;
    std::FILE* file = std::fopen(scratch.path.c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        __builtin_trap();
    std::optional<std::pair<int, int>> whole_target, streamed_target;
    const Outcome from_whole = whole(scratch.path, whole_target);
    const Outcome from_stream = streamed(scratch.path, streamed_target);
    if (!(from_whole == from_stream) ||
        (from_whole.error.empty() && whole_target != streamed_target))
        __builtin_trap();
    return 0;
}
