#include "batch/run/image_need.h"

#include <gtest/gtest.h>

#include "batch/rule/rule_shorthand.h"
#include "batch/sample_files.h"

namespace pixmerle {
namespace {

using namespace testing_files;
using testing::ScratchFolder;

// The writer of the output's format counts: the HEIF encoders hold many times the raster,
// and a PNG writer may run while its source is still being drawn, so it adds to the
// decode where the others take the larger of the two.
TEST(ImageNeed, CountsTheWriterOfTheOutputsFormat) {
    ScratchFolder folder;
    write_gradient_png(folder / "photo.png", 1200, 800);
    const ResizeRule same_size = testing_rules::rule(testing_rules::P, "100", "100");
    const auto need = [&](std::optional<ImageFormat> format) {
        return image_need(folder / "photo.png", same_size, format);
    };
    const std::uint64_t pixels = 1200 * 800;

    EXPECT_EQ(need(std::nullopt), need(ImageFormat::Png));
    EXPECT_GE(need(ImageFormat::Png), need(ImageFormat::Jpeg));
    EXPECT_GE(need(ImageFormat::Jpeg), pixels * 4);
    for (const ImageFormat heif : {ImageFormat::Heic, ImageFormat::Avif})
        EXPECT_GE(need(heif), need(ImageFormat::Jpeg) + pixels * 17) << static_cast<int>(heif);

    // An extension no writer serves fails before anything is decoded.
    write_gradient_png(folder / "photo.xyz", 1200, 800);
    EXPECT_EQ(image_need(folder / "photo.xyz", same_size), 0u);
}

}  // namespace
}  // namespace pixmerle
