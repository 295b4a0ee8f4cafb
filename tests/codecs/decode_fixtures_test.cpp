#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "codecs/decoder_fixtures.h"
#include "codecs/open_source.h"
#include "imaging/pixels/decoder_image.h"
#include "support/scratch_folder.h"

namespace pixmerle {
namespace {

using testing::decoder_fixture;
using testing::over_white;
using testing::read_expected_rgba;

struct Fixture {
    const char* file;
    ImageFormat format;  // the format by content
    int tolerance;       // per channel, composited over white
};

void PrintTo(const Fixture& fixture, std::ostream* out) { *out << fixture.file; }

constexpr int kJpeg = 2;
constexpr int kSixteenBit = 1;
// References from other programs that convert YCbCr to RGB (HEIF) or reduce 16 bits
// to 8 (ImageMagick: samples, 16-bit colour maps, CMYK, premultiplied alpha) with their
// own rounding.
constexpr int kHeif = 2;
constexpr int kOwnRounding = 1;

const Fixture kFixtures[] = {
    {"rgb8.png", ImageFormat::Png, 0},
    {"gray8.png", ImageFormat::Png, 0},
    {"pal2bit.png", ImageFormat::Png, 0},
    {"pal4bit.png", ImageFormat::Png, 0},
    {"pal8_trns.png", ImageFormat::Png, 0},
    {"rgba8.png", ImageFormat::Png, 0},
    {"gray_alpha.png", ImageFormat::Png, 0},
    {"gray1.png", ImageFormat::Png, 0},
    {"rgb16.png", ImageFormat::Png, kSixteenBit},
    {"gray16.png", ImageFormat::Png, kSixteenBit},
    {"interlaced.png", ImageFormat::Png, 0},
    {"rgb24.bmp", ImageFormat::Bmp, 0},
    {"pal8.bmp", ImageFormat::Bmp, 0},
    {"mono1.bmp", ImageFormat::Bmp, 0},
    {"pal4.bmp", ImageFormat::Bmp, 0},
    {"rle8.bmp", ImageFormat::Bmp, 0},
    {"rgb565.bmp", ImageFormat::Bmp, 0},
    {"argb32_v5.bmp", ImageFormat::Bmp, 0},
    {"os2_v1.bmp", ImageFormat::Bmp, 0},
    {"topdown24.bmp", ImageFormat::Bmp, 0},
    {"rle4.bmp", ImageFormat::Bmp, 0},
    {"plain.gif", ImageFormat::Gif, 0},
    {"transparent.gif", ImageFormat::Gif, 0},
    {"animated.gif", ImageFormat::Gif, 0},
    {"interlaced.gif", ImageFormat::Gif, 0},
    {"base420.jpg", ImageFormat::Jpeg, kJpeg},
    {"base444.jpg", ImageFormat::Jpeg, kJpeg},
    {"base422.jpg", ImageFormat::Jpeg, kJpeg},
    {"progressive.jpg", ImageFormat::Jpeg, kJpeg},
    {"gray.jpg", ImageFormat::Jpeg, kJpeg},
    {"arithmetic.jpg", ImageFormat::Jpeg, kJpeg},
    {"restart.jpg", ImageFormat::Jpeg, kJpeg},
    {"cmyk.jpg", ImageFormat::Jpeg, kJpeg},
    {"png_named.jpg", ImageFormat::Png, 0},
    {"lossy.webp", ImageFormat::Webp, 0},
    {"lossless.webp", ImageFormat::Webp, 0},
    {"alpha_lossy.webp", ImageFormat::Webp, 0},
    {"alpha_lossless.webp", ImageFormat::Webp, 0},
    {"animated.webp", ImageFormat::Webp, 0},
    {"rgb8_lzw.tif", ImageFormat::Tiff, 0},
    {"rgba8_deflate.tif", ImageFormat::Tiff, 0},
    {"rgba_associated.tif", ImageFormat::Tiff, kOwnRounding},
    {"gray8.tif", ImageFormat::Tiff, 0},
    {"gray16.tif", ImageFormat::Tiff, kOwnRounding},
    {"gray_alpha.tif", ImageFormat::Tiff, kOwnRounding},
    {"rgb16.tif", ImageFormat::Tiff, kOwnRounding},
    {"palette.tif", ImageFormat::Tiff, kOwnRounding},
    {"cmyk.tif", ImageFormat::Tiff, kOwnRounding},
    {"bilevel_g4.tif", ImageFormat::Tiff, 0},
    {"tiled_jpeg.tif", ImageFormat::Tiff, kJpeg},
    {"planar_be.tif", ImageFormat::Tiff, 0},
    {"multipage.tif", ImageFormat::Tiff, 0},
    {"strips_associated.tif", ImageFormat::Tiff, kOwnRounding},
    {"strips_planar.tif", ImageFormat::Tiff, 0},
    {"strips_gray16.tif", ImageFormat::Tiff, kOwnRounding},
    {"strips_palette.tif", ImageFormat::Tiff, kOwnRounding},
    {"strips_ycbcr_jpeg.tif", ImageFormat::Tiff, kJpeg},
    {"plain.heic", ImageFormat::Heic, kHeif},
    {"alpha.heic", ImageFormat::Heic, kHeif},
    {"rotated.heic", ImageFormat::Heic, kHeif},
    {"deep10.heic", ImageFormat::Heic, kHeif},
    {"plain.avif", ImageFormat::Avif, kHeif},
    {"alpha.avif", ImageFormat::Avif, kHeif},
    {"mirrored.avif", ImageFormat::Avif, kHeif},
    {"turned90.avif", ImageFormat::Avif, kHeif},
    {"turned270.avif", ImageFormat::Avif, kHeif},
    {"mirrored_turned.avif", ImageFormat::Avif, kHeif},
    {"cropped.avif", ImageFormat::Avif, kHeif},
    {"cropped_turned.avif", ImageFormat::Avif, kHeif},
    {"mif1_brand.heic", ImageFormat::Heic, kHeif},
    {"lzw11.gif", ImageFormat::Gif, 0},
    {"empty_comment.gif", ImageFormat::Gif, 0},
    {"no_eoi.jpg", ImageFormat::Jpeg, kJpeg},
    {"gray12.tif", ImageFormat::Tiff, 0},
    {"cmyk16.tif", ImageFormat::Tiff, kOwnRounding},
    {"cmyk_alpha.tif", ImageFormat::Tiff, kOwnRounding},
    {"lab.tif", ImageFormat::Tiff, kOwnRounding},
    {"tiles_gray12.tif", ImageFormat::Tiff, 0},
    {"planar_cmyk_alpha.tif", ImageFormat::Tiff, kOwnRounding},
};

class DecodeFixture : public ::testing::TestWithParam<Fixture> {};

// Alpha must match exactly (JPEG has none); colours are compared as the raster will
// show them, so the colour under a fully transparent pixel does not matter.
void expect_matches_reference(const Image& image, const Fixture& fixture) {
    const auto expected = read_expected_rgba(fixture.file);
    ASSERT_EQ(image.width, expected.width);
    ASSERT_EQ(image.height, expected.height);
    ASSERT_EQ(image.bgra.size(),
              static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
    int worst = 0;
    bool all_opaque = true;
    for (std::size_t p = 0; p < expected.rgba.size(); p += 4) {
        const int alpha = expected.rgba[p + 3];
        all_opaque = all_opaque && alpha == 255;
        ASSERT_EQ(image.bgra[p + 3], alpha) << "pixel " << p / 4;
        for (int c = 0; c < 3; ++c) {
            const int want = over_white(expected.rgba[p + static_cast<std::size_t>(c)], alpha);
            const int got = over_white(image.bgra[p + 2 - static_cast<std::size_t>(c)], alpha);
            worst = std::max(worst, std::abs(want - got));
        }
    }
    EXPECT_LE(worst, fixture.tolerance);
    EXPECT_EQ(image.opaque, all_opaque);
}

TEST_P(DecodeFixture, DecodesByContentLikeTheReference) {
    const Fixture& fixture = GetParam();
    expect_matches_reference(decode_file(decoder_fixture(fixture.file)), fixture);
}

TEST_P(DecodeFixture, SniffsTheFormatFromTheBytes) {
    const Fixture& fixture = GetParam();
    EXPECT_EQ(sniff_format(testing::fixture_bytes(fixture.file)), fixture.format);
}

TEST_P(DecodeFixture, PreviewOpenWithTheRightTypeIsTheOpenByContent) {
    const Fixture& fixture = GetParam();
    const auto by_type = open_source_as(decoder_fixture(fixture.file), fixture.format);
    const auto by_content = open_source(decoder_fixture(fixture.file));
    EXPECT_EQ(by_type->width(), by_content->width());
    EXPECT_EQ(by_type->height(), by_content->height());
    EXPECT_EQ(by_type->decode_need(), by_content->decode_need());
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, DecodeFixture, ::testing::ValuesIn(kFixtures), [](const auto& info) {
        std::string name = info.param.file;
        std::replace_if(
            name.begin(), name.end(),
            [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        return name;
    });

TEST(DecodeFixtures, PreviewDecodesByTypeNotByContent) {
    // The preview trusts the row's type: a PNG named .jpg goes to the JPEG decoder.
    try {
        open_source_as(decoder_fixture("png_named.jpg"), ImageFormat::Jpeg);
        FAIL() << "a PNG was accepted by the JPEG decoder";
    } catch (const Error& error) {
        EXPECT_EQ(error.what(), "Cannot decode image \"" +
                                    decoder_fixture("png_named.jpg").string() +
                                    "\". Not a JPEG file: starts with 0x89 0x50");
    }
}

// The still decode composes an animation's first frame itself; libwebp's animation decoder,
// which the animation reader uses, is the reference. The fixtures' first frames cover the
// canvas, cover a corner with alpha, or sit at an offset.
TEST(DecodeFixtures, AnimationsStillDecodeIsTheirFirstComposedFrame) {
    const std::filesystem::path folder =
        std::filesystem::path(PIXMERLE_FIXTURES_DIR) / "animations";
    for (const char* name : {"from_gif.webp", "lossless.webp", "lossy.webp", "vanishing.webp",
                             "disposal_previous.gif", "local_palettes.gif", "vanishing.gif"}) {
        SCOPED_TRACE(name);
        const auto reader = open_animation_source(folder / name);
        ASSERT_NE(reader, nullptr);
        AnimationFrame frame;
        ASSERT_TRUE(reader->next(frame));
        const Image still = decode_file(folder / name);
        ASSERT_EQ(still.width, frame.canvas->width);
        EXPECT_TRUE(still.bgra == frame.canvas->bgra);
    }
}

// An AVIF sequence whose still image libheif cannot read (its "pitm" box gone) is the
// first frame of its tracks, which libavif decodes, in the header stage as in the decode;
// avifenc's sequence, which has one, is read by libheif as before.
TEST(DecodeFixtures, AvifSequenceWithoutStillImageIsItsFirstFrame) {
    const std::filesystem::path fixture =
        std::filesystem::path(PIXMERLE_FIXTURES_DIR) / "animations" / "sequence.avifs";
    std::vector<std::uint8_t> bytes = testing::fixture_bytes("../animations/sequence.avifs");
    constexpr std::string_view kPitm = "pitm";
    std::copy_n("free", 4, std::search(bytes.begin(), bytes.end(), kPitm.begin(), kPitm.end()));
    const testing::ScratchFolder folder;
    const std::filesystem::path path = folder / "tracks.avifs";
    testing::write_file(path, bytes);

    const auto reader = open_animation_source(path);
    ASSERT_EQ(reader->header().frame_count, 3);
    AnimationFrame frame;
    ASSERT_TRUE(reader->next(frame));
    const Image still = decode_file(path);
    ASSERT_EQ(still.width, frame.canvas->width);
    EXPECT_TRUE(still.bgra == frame.canvas->bgra);
    const auto source = open_source(path);
    EXPECT_EQ(source->width(), 30);
    EXPECT_EQ(source->height(), 20);
    // libheif's still image of the fixture and libavif's first frame: two decoders of the
    // same frame.
    const Image by_libheif = decode_file(fixture);
    ASSERT_EQ(by_libheif.bgra.size(), still.bgra.size());
    int worst = 0;
    for (std::size_t i = 0; i < still.bgra.size(); ++i)
        worst = std::max(worst, std::abs(still.bgra[i] - by_libheif.bgra[i]));
    EXPECT_LE(worst, kHeif);
}

// An ALPH chunk in a file whose header declares no alpha is ignored, as libwebp's demuxer
// (and so its animation decoder, Pillow and libvips) ignores it: the image is opaque, and
// the still decode and the animation reader agree.
TEST(DecodeFixtures, AWebpAlphaChunkTheHeaderDoesNotDeclareIsIgnored) {
    std::vector<std::uint8_t> bytes = testing::fixture_bytes("alpha_lossy.webp");
    constexpr std::size_t kVp8xFlags = 12 + 8;
    constexpr std::uint8_t kAlphaFlag = 0x10;
    ASSERT_NE(bytes[kVp8xFlags] & kAlphaFlag, 0);
    const Image declared = decode_bytes(bytes);
    ASSERT_FALSE(declared.opaque);
    bytes[kVp8xFlags] &= static_cast<std::uint8_t>(~kAlphaFlag);
    const Image undeclared = decode_bytes(bytes);
    EXPECT_TRUE(undeclared.opaque);
    EXPECT_TRUE(every_alpha_opaque(undeclared));
    for (std::size_t i = 0; i < declared.bgra.size(); i += 4)
        ASSERT_TRUE(std::equal(declared.bgra.begin() + static_cast<std::ptrdiff_t>(i),
                               declared.bgra.begin() + static_cast<std::ptrdiff_t>(i + 3),
                               undeclared.bgra.begin() + static_cast<std::ptrdiff_t>(i)))
            << "colour of pixel " << i / 4;
}

}  // namespace
}  // namespace pixmerle
