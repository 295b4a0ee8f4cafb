#include "imaging/colour/srgb_conversion.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdlib>
#include <string>

#include "codecs/decoder_fixtures.h"
#include "codecs/file_bytes.h"
#include "codecs/jpeg/jpeg_icc_segments.h"
#include "codecs/open_source.h"
#include "imaging/byte_writer.h"
#include "imaging/colour/viewing.h"

namespace pixmerle {
namespace {

using testing::ByteWriter;
using testing::read_png_rgba;
using testing::RgbaPixels;

std::filesystem::path colour_fixture(const std::string& name) {
    return std::filesystem::path(PIXMERLE_FIXTURES_DIR) / "colour" / name;
}

std::vector<std::uint8_t> colour_bytes(const std::string& name) {
    return read_file_bytes(colour_fixture(name));
}

// The batch's road at 100 %: decode, redraw at the shown size, finish.
Raster viewed(const Image& image) {
    Raster raster;
    redraw_for_viewing(image, shown_size(image), raster);
    return raster;
}

struct Difference {
    double mean = 0;
    int worst = 0;
};

Difference difference(const Raster& raster, const RgbaPixels& expected) {
    EXPECT_EQ(raster.width(), expected.width);
    EXPECT_EQ(raster.height(), expected.height);
    if (raster.width() != expected.width || raster.height() != expected.height) return {256, 256};
    Difference d;
    long total = 0;
    for (int y = 0; y < raster.height(); ++y)
        for (int x = 0; x < raster.width(); ++x)
            for (int c = 0; c < 3; ++c) {
                const int seen = raster.row(y)[4 * x + 2 - c];
                const int wanted =
                    expected.rgba[static_cast<std::size_t>(4 * (y * expected.width + x) + c)];
                total += std::abs(seen - wanted);
                d.worst = std::max(d.worst, std::abs(seen - wanted));
            }
    d.mean = static_cast<double>(total) / (raster.width() * raster.height() * 3);
    return d;
}

// Each tagged fixture against Pillow's ImageCms transform of Pillow's own decode. The
// profiles move colours by up to ~80 levels, so a missed or wrong transform shows.
TEST(ColourFixtures, TaggedImagesComeOutInSrgb) {
    const struct {
        const char* file;
        int worst;  // per channel: decoders' rounding (JPEG) and Little CMS's 8-bit paths
    } cases[] = {
        {"display_p3.png", 1},
        {"adobe_rgb.png", 1},
        {"grey_18.png", 1},
        {"display_p3.jpg", 3},
        {"adobe_rgb.jpg", 3},
        {"grey_18.jpg", 3},
        {"cmyk_ink.jpg", 3},
        {"display_p3.bmp", 1},
        {"display_p3.gif", 1},
        {"display_p3.tif", 1},
        {"display_p3.webp", 1},
        {"display_p3.heic", 1},
        // A profile built from the nclx description against the P3 profile the others carry.
        {"nclx_p3.avif", 2},
    };
    for (const auto& c : cases) {
        const Image image = decode_file(colour_fixture(c.file));
        const Difference d = difference(
            viewed(image), read_png_rgba(colour_fixture(std::string(c.file) + ".expected.png")));
        EXPECT_LE(d.worst, c.worst) << c.file;
        EXPECT_LT(d.mean, 0.5) << c.file;
    }
}

// Untagged and sRGB-tagged images are not converted at all: same bytes as decoded.
TEST(ColourFixtures, SrgbAndUntaggedPayNothing) {
    const Image srgb = decode_file(colour_fixture("srgb.jpg"));
    EXPECT_FALSE(srgb.metadata.icc_profile.empty());
    EXPECT_FALSE(SrgbConversion::for_bgra(srgb.metadata.icc_profile, ColourModel::Rgb).converts());
    const Image untagged = decode_file(colour_fixture("untagged.jpg"));
    EXPECT_TRUE(untagged.metadata.icc_profile.empty());
    const Raster a = viewed(srgb), b = viewed(untagged);
    EXPECT_TRUE(std::equal(a.data(), a.data() + a.stride() * 24, b.data()));
}

// A JPEG of `base` with the given APP2 payloads right after its start marker.
std::vector<std::uint8_t> with_app2(const std::vector<std::uint8_t>& base,
                                    const std::vector<std::vector<std::uint8_t>>& payloads) {
    ByteWriter jpeg;
    jpeg.u8({0xFF, 0xD8});
    for (const auto& payload : payloads) {
        const std::size_t length = payload.size() + 2;
        jpeg.u8({0xFF, 0xE2, int(length >> 8), int(length & 0xFF)}).append(payload);
    }
    jpeg.append(std::vector<std::uint8_t>(base.begin() + 2, base.end()));
    return jpeg.bytes();
}

std::vector<std::uint8_t> icc_segment(int number, int count, std::span<const std::uint8_t> data) {
    ByteWriter segment;
    segment.text("ICC_PROFILE").u8({0, number, count});
    segment.append(std::vector<std::uint8_t>(data.begin(), data.end()));
    return segment.bytes();
}

// The Display P3 profile split in three APP2 segments, in any order, is the profile;
// a set with a number missing, twice or beyond its count, or a profile that is not one,
// leaves the image as untagged sRGB.
TEST(ColourFixtures, JpegProfilesAreReassembledAndDamagedOnesIgnored) {
    const std::vector<std::uint8_t> untagged = colour_bytes("untagged.jpg");
    const std::vector<std::uint8_t> p3 = colour_bytes("display_p3.icc");
    const std::span<const std::uint8_t> whole(p3);
    const auto part = [&](int i) { return whole.subspan(i * 200, i == 2 ? p3.size() - 400 : 200); };
    const Raster plain = viewed(decode_bytes(untagged));

    const Raster reordered = viewed(
        decode_bytes(with_app2(untagged, {icc_segment(2, 3, part(1)), icc_segment(3, 3, part(2)),
                                          icc_segment(1, 3, part(0))})));
    const Raster direct = viewed(decode_bytes(with_app2(untagged, {icc_segment(1, 1, whole)})));
    EXPECT_TRUE(
        std::equal(reordered.data(), reordered.data() + reordered.stride() * 24, direct.data()));
    EXPECT_FALSE(std::equal(direct.data(), direct.data() + direct.stride() * 24, plain.data()));

    std::vector<std::uint8_t> garbage(600, 0x5A);
    std::vector<std::uint8_t> cut_header(p3.begin(), p3.begin() + 100);
    const struct {
        const char* what;
        std::vector<std::vector<std::uint8_t>> payloads;
    } damaged[] = {
        {"a number missing", {icc_segment(1, 3, part(0)), icc_segment(3, 3, part(2))}},
        {"a number twice", {icc_segment(1, 2, part(0)), icc_segment(1, 2, part(1))}},
        {"beyond the count", {icc_segment(1, 2, part(0)), icc_segment(3, 2, part(1))}},
        {"counts disagree", {icc_segment(1, 2, part(0)), icc_segment(2, 3, part(1))}},
        {"count 0", {icc_segment(0, 0, whole)}},
        {"not a profile", {icc_segment(1, 1, garbage)}},
        {"a profile cut short", {icc_segment(1, 1, cut_header)}},
    };
    for (const auto& c : damaged) {
        const Raster seen = viewed(decode_bytes(with_app2(untagged, c.payloads)));
        EXPECT_TRUE(std::equal(seen.data(), seen.data() + seen.stride() * 24, plain.data()))
            << c.what;
    }
}

// A profile of another colour space than the pixels' is ignored, never an error.
TEST(SrgbConversion, MismatchedProfilesAreIgnored) {
    const auto grey = colour_bytes("grey_18.icc");
    const auto p3 = colour_bytes("display_p3.icc");
    const auto cmyk = colour_bytes("cmyk_ink.icc");
    EXPECT_FALSE(SrgbConversion::for_bgra(grey, ColourModel::Rgb).converts());
    EXPECT_FALSE(SrgbConversion::for_bgra(p3, ColourModel::Grey).converts());
    EXPECT_FALSE(SrgbConversion::for_bgra(cmyk, ColourModel::Rgb).converts());
    EXPECT_FALSE(SrgbConversion::for_cmyk(p3, true).converts());
    EXPECT_TRUE(SrgbConversion::for_bgra(p3, ColourModel::Rgb).converts());
    EXPECT_TRUE(SrgbConversion::for_bgra(grey, ColourModel::Grey).converts());
    EXPECT_TRUE(SrgbConversion::for_cmyk(cmyk, true).converts());
}

// Matrix-shaper profiles run on tables built from their tags; the result must be Little
// CMS's own transform of the same pixels, over a grid of the whole RGB cube.
TEST(SrgbConversion, MatrixShaperProfilesMatchLittleCmsItself) {
    std::vector<std::uint8_t> grid;
    for (int r = 0; r < 256; r += 3)
        for (int g = 0; g < 256; g += 3)
            for (int b = 0; b < 256; b += 3)
                grid.insert(grid.end(), {std::uint8_t(b), std::uint8_t(g), std::uint8_t(r), 255});
    const std::size_t count = grid.size() / 4;
    for (const char* name : {"display_p3.icc", "adobe_rgb.icc"}) {
        const auto bytes = colour_bytes(name);
        std::vector<std::uint8_t> ours = grid, theirs = grid;
        const SrgbConversion conversion = SrgbConversion::for_bgra(bytes, ColourModel::Rgb);
        conversion.convert(ours.data(), count);

        cmsHPROFILE profile =
            cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        cmsHTRANSFORM transform =
            cmsCreateTransform(profile, TYPE_BGRA_8, srgb, TYPE_BGRA_8,
                               INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_BLACKPOINTCOMPENSATION);
        cmsDoTransform(transform, theirs.data(), theirs.data(),
                       static_cast<cmsUInt32Number>(count));
        cmsDeleteTransform(transform);
        cmsCloseProfile(srgb);
        cmsCloseProfile(profile);

        int worst = 0;
        std::size_t differing = 0;
        for (std::size_t i = 0; i < grid.size(); ++i) {
            worst = std::max(worst, std::abs(ours[i] - theirs[i]));
            differing += ours[i] != theirs[i];
        }
        EXPECT_LE(worst, 1) << name;
        EXPECT_LT(differing, grid.size() / 1000) << name;
        EXPECT_NE(ours, grid) << name;  // the profile does move colours
    }
}

// The fourth byte is not a colour: it passes through untouched (the preview keeps
// straight alpha in it).
TEST(SrgbConversion, KeepsTheFourthByte) {
    const auto p3 = colour_bytes("display_p3.icc");
    std::vector<std::uint8_t> pixels = {0, 0, 255, 7, 0, 255, 0, 200};
    SrgbConversion::for_bgra(p3, ColourModel::Rgb).convert(pixels.data(), 2);
    EXPECT_EQ(pixels[3], 7);
    EXPECT_EQ(pixels[7], 200);
    // P3 red lies outside sRGB: clipped to full red, with green and blue at 0.
    EXPECT_EQ(pixels[2], 255);
    EXPECT_EQ(pixels[1], 0);
}

}  // namespace
}  // namespace pixmerle
