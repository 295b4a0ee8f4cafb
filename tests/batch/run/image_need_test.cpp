#include "batch/run/image_need.h"

#include <gtest/gtest.h>

#include "batch/rule/rule_shorthand.h"
#include "batch/sample_files.h"

namespace pixmerle {
namespace {

using namespace testing_files;
using testing::ScratchFolder;

namespace fs = std::filesystem;

PreparedImage prepared(const fs::path& source, const ResizeRule& rule,
                       std::optional<ImageFormat> format = std::nullopt) {
    return prepare_image(source, source.parent_path() / "no such folder" / "out", rule,
                         {.output_format = format});
}

// The writer of the output's format counts: the HEIF encoders hold many times the raster,
// and a PNG writer may run while its source is still being drawn, so it adds to the
// decode where the others take the larger of the two.
TEST(ImageNeed, CountsTheWriterOfTheOutputsFormat) {
    ScratchFolder folder;
    write_gradient_png(folder / "photo.png", 1200, 800);
    const ResizeRule same_size = testing_rules::rule(testing_rules::P, "100", "100");
    const auto need = [&](std::optional<ImageFormat> format) {
        return image_need(prepared(folder / "photo.png", same_size, format));
    };
    const std::uint64_t pixels = 1200 * 800;

    EXPECT_EQ(need(std::nullopt), need(ImageFormat::Png));
    EXPECT_GE(need(ImageFormat::Png), need(ImageFormat::Jpeg));
    EXPECT_GE(need(ImageFormat::Jpeg), pixels * 4);
    for (const ImageFormat heif : {ImageFormat::Heic, ImageFormat::Avif})
        EXPECT_GE(need(heif), need(ImageFormat::Jpeg) + pixels * 17) << static_cast<int>(heif);
}

// A PNG writer keeping alpha holds 4 bytes a pixel, not 3; the choice costs nothing for a
// format that flattens (JPEG).
TEST(ImageNeed, CountsTheAlphaAKeptTransparencyWrites) {
    ScratchFolder folder;
    write_gradient_png(folder / "photo.png", 300, 200);
    const ResizeRule same_size = testing_rules::rule(testing_rules::P, "100", "100");
    const auto need = [&](ImageFormat format, bool keep) {
        return image_need(prepare_image(folder / "photo.png", folder / "none" / "out", same_size,
                                        {.output_format = format, .keep_transparency = keep}));
    };
    const PreparedImage png = prepared(folder / "photo.png", same_size, ImageFormat::Png);
    const std::uint64_t pixels = 300 * 200;
    EXPECT_EQ(need(ImageFormat::Png, false) - png.source->decode_need(), pixels * (4 + 3));
    EXPECT_EQ(need(ImageFormat::Png, true) - png.source->decode_need(), pixels * (4 + 4));
    EXPECT_EQ(need(ImageFormat::Jpeg, true), need(ImageFormat::Jpeg, false));
}

// The rule applies to the upright image, and so does the budget: a file stored 16 x 24
// and shown 24 x 16 (EXIF orientation 6) is budgeted the raster of a 12 x 8 target, as the
// same picture stored upright is (both JPEG writers' 3 bytes a pixel stay below the decode).
TEST(ImageNeed, SizesTheTargetFromTheUprightImage) {
    const fs::path fixtures = fs::path(PIXMERLE_FIXTURES_DIR) / "orientation";
    const ResizeRule width_12 = testing_rules::rule(testing_rules::S, "12", "");
    const PreparedImage turned = prepared(fixtures / "o6.jpg", width_12);
    const PreparedImage upright = prepared(fixtures / "o1.jpg", width_12);
    EXPECT_EQ(turned.target.width, 12);
    EXPECT_EQ(turned.target.height, 8);
    for (const PreparedImage* image : {&turned, &upright})
        EXPECT_EQ(image_need(*image) - image->source->decode_need(), 12u * 8 * 4);
}

}  // namespace
}  // namespace pixmerle
