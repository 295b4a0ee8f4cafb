// Outputs held to a size limit: the highest quality that fits, found within the encode
// budget; smaller dimensions when even the floor is too big; a clear failure when nothing
// fits.
#include "batch/run/size_limit.h"

#include <gtest/gtest.h>

#include <random>

#include "base/error.h"
#include "codecs/registry.h"
#include "imaging/colour/viewing.h"
#include "platform/english_texts.h"

namespace pixmerle {
namespace {

// Smooth shapes under fine noise: JPEG sizes that fall steadily with the quality, as a
// photo's do.
Image photo_like(int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    image.bgra.resize(static_cast<std::size_t>(width) * height * 4);
    // A fixed seed gives the same pixels on every call, so each Fitting holds the same source and
    // a size measured in one fixture holds for another.
    std::mt19937 generator(7);
    std::uniform_int_distribution<int> noise(-24, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = image.bgra.data() + (static_cast<std::size_t>(y) * width + x) * 4;
            // The first channel rises across the width and the second down the height; the third
            // is 0 or 192 in blocks set by bit 64 of x ^ y, so at x = 64, y = 0 it is 64 * 3 =
            // 192.
            const int base[3] = {(x * 255) / width, (y * 255) / height, ((x ^ y) & 64) * 3};
            // Noise of up to 24 either way can leave the range 0 to 255, so each channel is
            // clamped before it is stored as a byte.
            for (int c = 0; c < 3; ++c)
                pixel[c] =
                    static_cast<std::uint8_t>(std::clamp(base[c] + noise(generator), 0, 255));
            pixel[3] = 255;
        }
    return image;
}

// Use one fixture per fit: `redraws` counts each time fit_to_limit asks for the raster at a new
// size.
struct Fitting {
    const Image source = photo_like(320, 240);
    Raster raster;
    int redraws = 0;

    FittedOutput fit(ImageFormat format, std::uint64_t limit, int quality = 90) {
        // The raster is drawn at the source's full size before each fit, so a fit never starts
        // from a size an earlier fit shrank to.
        redraw_for_viewing(source, {source.width, source.height}, raster);
        WriterOptions options;
        options.encode.quality = quality;
        return fit_to_limit(
            codec_for(format), options, {.max_bytes = limit}, raster,
            [&](PixelSize size) {
                ++redraws;
                redraw_for_viewing(source, size, raster);
            },
            "photo.jpg");
    }

    // Encodes whatever the raster holds now, so it measures the full size only when the last fit
    // made no redraws.
    std::size_t jpeg_size(int quality) const {
        WriterOptions options;
        options.encode.quality = quality;
        return codec_for(ImageFormat::Jpeg).encode(raster, options).size();
    }
};

TEST(SizeLimit, JpegTakesTheHighestQualityThatFitsWithinTheEncodeBudget) {
    Fitting plain;
    // With no real limit, the size at quality 90 is the largest a limit needs to test.
    const std::size_t at90 = plain.fit(ImageFormat::Jpeg, UINT64_MAX).bytes.size();
    const std::size_t at40 = plain.jpeg_size(40);
    ASSERT_LT(at40, at90);
    // Limits run from the full-quality size down to the size at 40. With 20000 and 8000 bytes they
    // would be 20000, 19999, 14000, 10400 and 8000.
    for (const std::uint64_t limit :
         {std::uint64_t{at90}, std::uint64_t{at90 - 1}, std::uint64_t{(at90 + at40) / 2},
          std::uint64_t{at40 + (at90 - at40) / 5}, std::uint64_t{at40}}) {
        Fitting fitting;
        const FittedOutput fitted = fitting.fit(ImageFormat::Jpeg, limit);
        ASSERT_TRUE(fitted.quality) << limit;
        EXPECT_LE(fitted.bytes.size(), limit);
        EXPECT_FALSE(fitted.reduced) << limit;
        EXPECT_EQ(fitted.size, (PixelSize{320, 240}));
        EXPECT_LE(fitted.encodes, kMaxQualityEncodes) << limit;
        // Quality alone meets each of these limits, so the dimensions are never touched.
        EXPECT_EQ(fitting.redraws, 0);
        // The next quality up would not have fitted.
        if (*fitted.quality < 90) EXPECT_GT(fitting.jpeg_size(*fitted.quality + 1), limit) << limit;
        // A limit equal to the size at 90 is met by the first encode.
        if (limit == at90) EXPECT_EQ(fitted.encodes, 1);
    }
}

TEST(SizeLimit, BelowTheFloorTheDimensionsShrinkByTenPercentSteps) {
    Fitting plain;
    plain.fit(ImageFormat::Jpeg, UINT64_MAX);
    // Six tenths of the size at quality 40 is below what quality can reach, so the dimensions must
    // shrink.
    const std::uint64_t limit = plain.jpeg_size(40) * 6 / 10;
    Fitting fitting;
    const FittedOutput fitted = fitting.fit(ImageFormat::Jpeg, limit);
    EXPECT_TRUE(fitted.reduced);
    EXPECT_EQ(fitted.quality, 40);
    EXPECT_LE(fitted.bytes.size(), limit);
    // Each redraw is one step of 10 % from the rule's size.
    double scale = 1.0;
    // After n redraws the scale is 0.9^n. Two redraws give 0.81, and 320 x 240 becomes 259 x 194
    // after rounding.
    for (int step = 0; step < fitting.redraws; ++step) scale *= 0.9;
    EXPECT_EQ(fitted.size, (PixelSize{static_cast<int>(std::lround(320 * scale)),
                                      static_cast<int>(std::lround(240 * scale))}));
    EXPECT_GE(fitting.redraws, 2);
}

TEST(SizeLimit, FormatsWithoutAQualityOnlyShrink) {
    // PNG and BMP have no quality to lower, so the limit can be met only by smaller dimensions.
    for (const ImageFormat format : {ImageFormat::Png, ImageFormat::Bmp}) {
        Fitting fitting;
        const std::uint64_t limit = 100 * 1024;
        const FittedOutput fitted = fitting.fit(format, limit);
        EXPECT_FALSE(fitted.quality);
        EXPECT_TRUE(fitted.reduced);
        EXPECT_LE(fitted.bytes.size(), limit);
        // There is one encode at the full size, then one after each redraw.
        EXPECT_EQ(fitted.encodes, fitting.redraws + 1);
    }
}

TEST(SizeLimit, NothingThatFitsIsAnErrorNamingTheFileTheLimitAndTheSmallestSize) {
    Fitting fitting;
    try {
        // No size tried fits in 300 bytes, so fit_to_limit throws and FAIL is never reached.
        fitting.fit(ImageFormat::Jpeg, 300);
        FAIL() << "no error";
    } catch (const Error& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("\"photo.jpg\""), std::string::npos) << message;
        EXPECT_NE(message.find("300 bytes"), std::string::npos) << message;
        // 320 x 240 after 10 steps of 10 %: 112 x 84 ... the last with both sides at least 16.
        EXPECT_NE(message.find("21 x 16 pixels at quality 40"), std::string::npos) << message;
    }
}

TEST(SizeLimit, LimitsAndNotesReadAsTheUserWroteThem) {
    // 500 * 1024 reads as 500 KB and 2 * 1024 * 1024 as 2 MB, while 1000 stays in bytes and a
    // single byte is singular.
    EXPECT_EQ(limit_text(500 * 1024), "500 KB");
    EXPECT_EQ(limit_text(2 * 1024 * 1024), "2 MB");
    EXPECT_EQ(limit_text(1000), "1000 bytes");
    EXPECT_EQ(limit_text(1), "1 byte");
    // The output is built by hand, so reduced_note is checked without an encode: 1536 bytes shows
    // as 1.5 KB and the 2048-byte limit as 2 KB.
    const FittedOutput fitted{.bytes = std::vector<std::uint8_t>(1536),
                              .size = {288, 216},
                              .quality = 40,
                              .reduced = true};
    EXPECT_EQ(reduced_note("a.jpg", fitted, 2048),
              "a.jpg：缩小到 288 x 216 像素，质量 40，以符合 2 KB（1.5 KB 已写入）");
    const testing::EnglishTexts english;
    // Once `english` is made, the same call gives the English wording.
    EXPECT_EQ(reduced_note("a.jpg", fitted, 2048),
              "a.jpg: reduced to 288 x 216 pixels at quality 40 to fit 2 KB (1.5 KB written)");
}

}  // namespace
}  // namespace pixmerle
