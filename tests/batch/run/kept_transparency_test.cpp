// Kept transparency through the whole image step: the redraw's straight alpha against
// Pillow's own premultiplied bicubic resize, and the outputs that stay over white.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <string>

#include "batch/run/image_pipeline.h"
#include "batch/sample_files.h"
#include "imaging/resample/resample_alpha.h"

namespace pixmerle {
namespace {

using namespace testing_files;
using testing::ScratchFolder;
namespace fs = std::filesystem;

fs::path alpha_fixture(const std::string& name) {
    return fs::path(PIXMERLE_FIXTURES_DIR) / "alpha" / name;
}

// colour_type stays -1 and rgba stays empty when the file cannot be read as PNG, so the size
// checks that follow fail.
struct RgbaImage {
    int width = 0;
    int height = 0;
    int colour_type = -1;
    std::vector<std::uint8_t> rgba;
};

RgbaImage read_rgba(const fs::path& file) {
    const Bytes bytes = read_bytes(file);
    RgbaImage image;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    // In a PNG the colour type sits at byte 25, after the 8 signature bytes, the IHDR chunk's
    // length and name, width and height (4 bytes each) and the bit depth. The value 6 means
    // truecolour with alpha.
    image.colour_type = bytes.at(25);
    // Asking for RGBA makes libpng convert any stored layout, so PNG_IMAGE_SIZE comes to width x
    // height x 4 bytes.
    png.format = PNG_FORMAT_RGBA;
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr);
    return image;
}

// Exactly 17 x 13 pixels, the size that the reference file soft_edges.17x13.png has.
const ResizeRule k17x13{ResizeMode::Pixels, "17", "13", ChosenSide::Width};

ImageSettings settings(ImageFormat format, bool keep) {
    ImageSettings chosen;
    chosen.output_format = format;
    chosen.keep_transparency = keep;
    return chosen;
}

TEST(KeptTransparency, MatchesPillowsPremultipliedBicubicWithNoColourUnderAlpha0) {
    const ScratchFolder folder;
    Raster raster;
    ASSERT_EQ(resize_image_file(alpha_fixture("soft_edges.png"), folder.path().string(), k17x13,
                                raster, settings(ImageFormat::Png, true)),
              ImageOutcome::Written);
    const RgbaImage ours = read_rgba(folder / "soft_edges.png");
    const RgbaImage pillow = read_rgba(alpha_fixture("soft_edges.17x13.png"));
    ASSERT_EQ(ours.colour_type, 6);
    ASSERT_EQ(ours.rgba.size(), pillow.rgba.size());
    int transparent = 0;
    for (std::size_t i = 0; i < ours.rgba.size(); i += 4) {
        // Alpha may differ by 1, and each colour weighted by its alpha may differ by 1.5. Where
        // alpha is 0 the colour must also be 0, so nothing is stored under a fully transparent
        // pixel.
        const int alpha = ours.rgba[i + 3];
        EXPECT_NEAR(alpha, pillow.rgba[i + 3], 1) << i / 4;
        for (std::size_t c = 0; c < 3; ++c) {
            // Colours compared as they are seen: weighted by their alpha.
            EXPECT_NEAR(ours.rgba[i + c] * alpha / 255.0,
                        pillow.rgba[i + c] * pillow.rgba[i + 3] / 255.0, 1.5)
                << i / 4;
            if (alpha == 0) EXPECT_EQ(ours.rgba[i + c], 0) << i / 4;
        }
        transparent += alpha == 0;
    }
    EXPECT_GT(transparent, 0);  // the corners
}

// Formats without alpha, and sources without it, give the plain bytes.
TEST(KeptTransparency, ChangesNothingWhereThereIsNoAlphaToKeep) {
    // Each case writes into two scratch folders, once with transparency flattened and once kept.
    // JPEG and BMP have no alpha and rgb8.png has none to keep, so the two files must match byte
    // for byte under the name found in the plain folder.
    const struct {
        fs::path source;
        ImageFormat format;
    } cases[] = {
        {alpha_fixture("soft_edges.png"), ImageFormat::Jpeg},
        {alpha_fixture("soft_edges.png"), ImageFormat::Bmp},
        {fs::path(PIXMERLE_FIXTURES_DIR) / "decoders" / "rgb8.png", ImageFormat::Png},
    };
    for (const auto& c : cases) {
        const ScratchFolder plain, kept;
        Raster raster;
        resize_image_file(c.source, plain.path().string(), k17x13, raster,
                          settings(c.format, false));
        resize_image_file(c.source, kept.path().string(), k17x13, raster, settings(c.format, true));
        const std::vector<std::string> names = names_in(plain.path());
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(read_bytes(kept / names[0]), read_bytes(plain / names[0])) << names[0];
    }
}

// Every premultiplied value goes back to the straight colour that premultiplies to it.
TEST(Unpremultiply, InvertsPremultiplyForEveryAlphaAndColour) {
    // Tries all 65536 pairs of alpha and red, with green fixed at 0 and blue at 255. Alpha 0 must
    // give an all-zero pixel.
    for (int alpha = 0; alpha < 256; ++alpha)
        for (int colour = 0; colour < 256; ++colour) {
            const std::uint8_t straight[4] = {static_cast<std::uint8_t>(colour), 0, 255,
                                              static_cast<std::uint8_t>(alpha)};
            std::uint8_t pixel[4];
            premultiply_row(straight, 1, pixel);
            const std::uint8_t premultiplied = pixel[0];
            unpremultiply_row(pixel, 1);
            if (alpha == 0) {
                EXPECT_EQ((std::array{pixel[0], pixel[1], pixel[2], pixel[3]}),
                          (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
                continue;
            }
            EXPECT_EQ(pixel[3], alpha);
            // Below alpha 255, several straight colours premultiply to one value, so only a round
            // trip back to the same premultiplied value is required. At alpha 255 the colour
            // itself must come back.
            std::uint8_t again[4];
            premultiply_row(pixel, 1, again);
            ASSERT_EQ(again[0], premultiplied) << alpha << " " << colour;
            if (alpha == 255) EXPECT_EQ(pixel[0], colour);
        }
}

}  // namespace
}  // namespace pixmerle
