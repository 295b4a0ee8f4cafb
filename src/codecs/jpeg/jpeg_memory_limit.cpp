#include "codecs/jpeg/jpeg_memory_limit.h"

#include <algorithm>

#include "base/pixel_limits.h"

namespace pixmerle {
namespace {

constexpr std::int64_t kBlockSide = 8;
constexpr std::int64_t kBlockBytes = 64 * 2;  // 64 coefficients of 16 bits
// libjpeg's fixed structures, tables and marker copies.
constexpr std::int64_t kFixedBytes = std::int64_t{16} << 20;
// Row buffers per output column and component: context rows of up to 4 MCU rows of 8
// lines, at up to 4 bytes a sample.
constexpr std::int64_t kRowBytesPerColumn = 4 * kBlockSide * 4;
constexpr int kMaxComponentsAtLimit = 4;

std::int64_t divide_up(std::int64_t a, std::int64_t b) { return (a + b - 1) / b; }

std::int64_t need(std::int64_t width, std::int64_t height,
                  std::span<const JpegSampling> components) {
    int max_h = 1, max_v = 1;
    for (const JpegSampling& c : components) {
        max_h = std::max(max_h, c.horizontal);
        max_v = std::max(max_v, c.vertical);
    }
    std::int64_t coefficients = 0;
    for (const JpegSampling& c : components) {
        // As libjpeg counts them: the component's blocks, padded to whole MCUs.
        const std::int64_t across = divide_up(width * c.horizontal, max_h * kBlockSide);
        const std::int64_t down = divide_up(height * c.vertical, max_v * kBlockSide);
        coefficients += divide_up(across, c.horizontal) * c.horizontal *
                        divide_up(down, c.vertical) * c.vertical * kBlockBytes;
    }
    const std::int64_t padded_width = divide_up(width, max_h * kBlockSide) * max_h * kBlockSide;
    const auto count = static_cast<std::int64_t>(components.size());
    return kFixedBytes + coefficients + padded_width * count * max_v * kRowBytesPerColumn;
}

}  // namespace

std::int64_t libjpeg_memory_limit(std::uint32_t width, std::uint32_t height,
                                  std::span<const JpegSampling> components) {
    // The most any image within the pixel limit needs: four full-resolution components,
    // MCU padding of up to 31 lines and columns on sides of at most 65535 (libjpeg's own
    // limit), and the row buffers of the widest such image with the tallest sampling.
    constexpr std::int64_t kMaxSide = 65535;
    constexpr std::int64_t kPaddedPixels =
        static_cast<std::int64_t>(kMaxPixels) + 31 * 2 * kMaxSide + 31 * 31;
    constexpr std::int64_t kBound =
        kFixedBytes + kPaddedPixels * kMaxComponentsAtLimit * (kBlockBytes / 64) +
        (kMaxSide + 31) * kMaxComponentsAtLimit * 4 * kRowBytesPerColumn;
    return std::min(need(width, height, components), kBound);
}

}  // namespace pixmerle
