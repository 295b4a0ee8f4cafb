#include "codecs/jpeg/jpeg_memory_limit.h"

#include <gtest/gtest.h>

#include <vector>

namespace pixmerle {
namespace {

constexpr std::int64_t kMiB = std::int64_t{1} << 20;

// Coefficient bytes of a full-resolution component: 64 of 2 bytes per 8 x 8 block.
std::int64_t full_component(std::int64_t width, std::int64_t height) {
    return (width + 7) / 8 * ((height + 7) / 8) * 128;
}

TEST(JpegMemoryLimit, CoversTheCoefficientsOfTheImage) {
    const std::vector<JpegSampling> full = {{1, 1}, {1, 1}, {1, 1}};
    const std::vector<JpegSampling> quarter = {{2, 2}, {1, 1}, {1, 1}};
    const std::vector<JpegSampling> cmyk = {{1, 1}, {1, 1}, {1, 1}, {1, 1}};
    const struct {
        const char* what;
        std::uint32_t width, height;
        std::vector<JpegSampling> components;
        std::int64_t coefficients;
    } cases[] = {
        // 1.03 GiB of coefficients: beyond a fixed 1 GiB, decoded by djpeg and vips.
        {"4:4:4 15000 x 12000", 15000, 12000, full, 3 * full_component(15000, 12000)},
        {"4:2:0 16384 x 16384", 16384, 16384, quarter, full_component(16384, 16384) * 3 / 2},
        {"CMYK 16384 x 16383", 16384, 16383, cmyk, 4 * full_component(16384, 16383)},
    };
    for (const auto& c : cases) {
        const std::int64_t limit = libjpeg_memory_limit(c.width, c.height, c.components);
        EXPECT_GE(limit, c.coefficients) << c.what;
        // Row buffers and tables on top: tens of MiB, not another image.
        EXPECT_LT(limit, c.coefficients + 128 * kMiB) << c.what;
    }
}

TEST(JpegMemoryLimit, SmallImagesGetSmallLimits) {
    const std::vector<JpegSampling> quarter = {{2, 2}, {1, 1}, {1, 1}};
    EXPECT_LT(libjpeg_memory_limit(640, 480, quarter), 24 * kMiB);
    // Ten components of odd sampling claim more than any image within the pixel limit
    // may: the limit stops where that bound is.
    const std::vector<JpegSampling> ten(10, JpegSampling{1, 1});
    EXPECT_LE(libjpeg_memory_limit(65535, 65535, ten),
              4 * full_component(16384, 16384) + 256 * kMiB);
}

}  // namespace
}  // namespace pixmerle
