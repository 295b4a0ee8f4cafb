// seeds: *.gif *.webp
// The animation readers: arbitrary bytes give an Error, or frames of the counted number,
// each the canvas's size, the first the same pixels as the still decode of the file.
// Anything else stops the fuzzer.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/error.h"
#include "codecs/open_source.h"

namespace {

// Animations above this many composed pixels are only opened, so each run stays quick.
constexpr std::uint64_t kMostComposedPixels = std::uint64_t{1} << 22;

struct ScratchFile {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("pixmerle-fuzz-animation-" + std::to_string(getpid()));
    ~ScratchFile() {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

void check_frames(const std::filesystem::path& path) {
    const auto reader = pixmerle::open_animation_source(path);
    if (!reader) return;
    const pixmerle::AnimationHeader header = reader->header();
    const std::uint64_t canvas =
        static_cast<std::uint64_t>(header.width) * static_cast<std::uint64_t>(header.height);
    if (header.frame_count < 1 || canvas == 0) __builtin_trap();
    if (canvas * static_cast<std::uint64_t>(header.frame_count) > kMostComposedPixels) return;
    pixmerle::AnimationFrame frame;
    for (int i = 0; i < header.frame_count; ++i) {
        if (!reader->next(frame)) __builtin_trap();
        if (frame.canvas->width != header.width || frame.canvas->height != header.height ||
            frame.canvas->bgra.size() != canvas * 4 || frame.delay_ms < 0)
            __builtin_trap();
        if (i == 0) {
            try {
                if (pixmerle::decode_file(path).bgra != frame.canvas->bgra) __builtin_trap();
            } catch (const pixmerle::Error&) {
            }
        }
    }
    if (reader->next(frame)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ScratchFile scratch;
    std::FILE* file = std::fopen(scratch.path.c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        __builtin_trap();
    try {
        check_frames(scratch.path);
    } catch (const pixmerle::Error&) {
    }
    return 0;
}
