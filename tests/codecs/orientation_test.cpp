#include "imaging/colour/orientation.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "codecs/decoder_fixtures.h"
#include "codecs/file_bytes.h"
#include "codecs/open_source.h"
#include "imaging/colour/viewing.h"
#include "imaging/resample/resample.h"

namespace pixmerle {
namespace {

using testing::read_png_rgba;
using testing::RgbaPixels;

std::filesystem::path orientation_fixture(const std::string& name) {
    return std::filesystem::path(PIXMERLE_FIXTURES_DIR) / "orientation" / name;
}

// The largest channel difference between the raster and an RGBA reference.
int worst_difference(const Raster& raster, const RgbaPixels& expected) {
    EXPECT_EQ(raster.width(), expected.width);
    EXPECT_EQ(raster.height(), expected.height);
    if (raster.width() != expected.width || raster.height() != expected.height) return 256;
    int worst = 0;
    for (int y = 0; y < raster.height(); ++y)
        for (int x = 0; x < raster.width(); ++x) {
            const std::uint8_t* bgra = raster.row(y) + 4 * x;
            const std::uint8_t* rgba = expected.rgba.data() + 4 * (y * expected.width + x);
            for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(bgra[2 - c] - rgba[c]));
        }
    return worst;
}

// The batch's road at the shown size: every stored pixel lands on its shown place.
TEST(OrientationFixtures, EveryOrientationComesOutUpright) {
    const RgbaPixels upright = read_png_rgba(orientation_fixture("upright.png"));
    for (int n = 1; n <= 8; ++n) {
        const std::string name = "o" + std::to_string(n);
        for (const char* extension : {".png", ".jpg", ".tif", ".webp"}) {
            const Image image = decode_file(orientation_fixture(name + extension));
            EXPECT_EQ(image.metadata.orientation, static_cast<Orientation>(n)) << name;
            const PixelSize shown = shown_size(image);
            EXPECT_EQ(shown, (PixelSize{24, 16})) << name << extension;
            // The batch sizes by the header, before any pixel is decoded.
            EXPECT_EQ(shown_size(*open_source(orientation_fixture(name + extension))), shown)
                << name << extension;
            Raster raster;
            redraw_for_viewing(image, shown, raster);
            const bool jpeg = std::string(extension) == ".jpg";
            // PNG, TIFF and WebP (lossless) exactly; JPEG against an independent decode and turn,
            // within decoders' rounding.
            const RgbaPixels expected =
                jpeg ? read_png_rgba(orientation_fixture(name + ".jpg.expected.png")) : upright;
            EXPECT_LE(worst_difference(raster, expected), jpeg ? 2 : 0) << name << extension;
        }
    }
}

// The position of `what` in `bytes` (the test fails when it is not there).
std::size_t find(const std::vector<std::uint8_t>& bytes, std::string_view what) {
    const auto at = std::search(bytes.begin(), bytes.end(), what.begin(), what.end());
    EXPECT_NE(at, bytes.end()) << what;
    return static_cast<std::size_t>(at - bytes.begin());
}

// o6 with its IFD0 offset pointed past the block (JPEG APP1), its entry count made
// absurd (PNG eXIf, CRC mended so libpng keeps the chunk) or its chunk cut (WebP): shown
// as stored, no error.
TEST(OrientationFixtures, DamagedExifIsIgnored) {
    std::vector<std::uint8_t> jpeg = read_file_bytes(orientation_fixture("o6.jpg"));
    const std::size_t tiff = find(jpeg, "Exif") + 6;
    jpeg[tiff + 4] = 0x7F;  // IFD0 offset, either byte order: far past the segment

    std::vector<std::uint8_t> png = read_file_bytes(orientation_fixture("o6.png"));
    const std::size_t chunk = find(png, "eXIf");
    const std::size_t length = std::size_t{png[chunk - 4]} << 24 |
                               std::size_t{png[chunk - 3]} << 16 |
                               std::size_t{png[chunk - 2]} << 8 | png[chunk - 1];
    const std::size_t data = chunk + 4;
    const bool big = png[data] == 'M';
    const std::size_t ifd = data + (big ? png[data + 7] : png[data + 4]);
    png[ifd] = png[ifd + 1] = 0;  // no entries at all
    const auto crc =
        static_cast<std::uint32_t>(crc32(0, png.data() + chunk, static_cast<uInt>(length + 4)));
    for (int i = 0; i < 4; ++i)
        png[data + length + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(crc >> (24 - 8 * i));

    // WebP: the EXIF chunk claims more bytes than the file has.
    std::vector<std::uint8_t> webp = read_file_bytes(orientation_fixture("o6.webp"));
    webp[find(webp, "EXIF") + 7] = 0x7F;

    for (const auto& bytes : {jpeg, png, webp}) {
        const Image image = decode_bytes(bytes);
        EXPECT_EQ(image.metadata.orientation, Orientation::Upright);
        EXPECT_EQ(shown_size(image), (PixelSize{16, 24}));
    }
}

// A smooth 37 x 23 image whose every pixel differs, so any misplaced pixel shows (smooth,
// so enlarging clamps no overshoot, which would differ between the pass orders).
Image varied_image() {
    Image image{37, 23, true, std::vector<std::uint8_t>(37 * 23 * 4)};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            std::uint8_t* p = image.bgra.data() + 4 * (y * image.width + x);
            p[0] = static_cast<std::uint8_t>(x * 7);
            p[1] = static_cast<std::uint8_t>(y * 11);
            p[2] = static_cast<std::uint8_t>(x * y / 4);
            p[3] = 255;
        }
    return image;
}

Image as_image(const Raster& raster) {
    return Image{raster.width(), raster.height(), true,
                 std::vector<std::uint8_t>(
                     raster.data(),
                     raster.data() + raster.stride() * static_cast<std::size_t>(raster.height()))};
}

// A window of the shown image cut from a tagged file is that window of the upright image:
// off centre, so that a mirror on the wrong side shows, and at scale 1 on whole pixels, so
// that the cut is a plain copy in either order and must match exactly.
TEST(OrientationFixtures, WindowOfTheShownImageIsCutWhereItShows) {
    const SourceWindow window{3, 2, 12, 9};
    const PixelSize target{12, 9};
    Raster upright;
    redraw_for_viewing(*open_source(orientation_fixture("upright.png")), window, target, upright,
                       {});
    const std::vector<std::uint8_t> expected(
        upright.data(), upright.data() + upright.stride() * std::size_t(target.height));
    for (int n = 1; n <= 8; ++n) {
        const std::string name = "o" + std::to_string(n) + ".png";
        Raster tagged;
        redraw_for_viewing(*open_source(orientation_fixture(name)), window, target, tagged, {});
        ASSERT_EQ(tagged.width(), target.width) << name;
        ASSERT_EQ(tagged.height(), target.height) << name;
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), tagged.data())) << name;
    }
}

// Turning after the redraw is the cheap order; it must match turning the source first
// within the resampler's rounding.
TEST(Orientation, TurningAfterTheRedrawMatchesTurningFirst) {
    const Image source = varied_image();
    for (int n = 1; n <= 8; ++n) {
        const auto orientation = static_cast<Orientation>(n);
        Raster turned_source;
        turned_source.set_size(source.width, source.height);
        std::copy(source.bgra.begin(), source.bgra.end(), turned_source.data());
        orient_raster(turned_source, orientation);
        const Image upright = as_image(turned_source);

        for (const PixelSize shown : {PixelSize{15, 9}, PixelSize{9, 31}, PixelSize{61, 40}}) {
            Raster first;
            first.set_size(shown.width, shown.height);
            redraw(upright, first);

            Image tagged = source;
            tagged.metadata.orientation = orientation;
            Raster after;
            redraw_for_viewing(tagged, shown, after);

            ASSERT_EQ(after.width(), shown.width);
            ASSERT_EQ(after.height(), shown.height);
            int worst = 0;
            for (std::size_t i = 0; i < first.stride() * static_cast<std::size_t>(shown.height);
                 ++i)
                worst = std::max(worst, std::abs(first.data()[i] - after.data()[i]));
            EXPECT_LE(worst, 1) << n << " at " << shown.width << "x" << shown.height;
        }
    }
}

TEST(Orientation, UprightLeavesTheRasterAsItIs) {
    Raster raster;
    raster.set_size(3, 2);
    raster.row(1)[4] = 7;
    const std::uint8_t* before = raster.data();
    orient_raster(raster, Orientation::Upright);
    EXPECT_EQ(raster.data(), before);
    EXPECT_EQ(raster.row(1)[4], 7);
}

// An EXIF turn followed by the user's is one turn: the same pixels as the two in a row,
// for every pair, on a raster of distinct pixels and unequal sides.
TEST(Orientation, FollowedByIsTheTwoTurnsInARow) {
    Raster stored;
    stored.set_size(5, 3);
    for (std::size_t i = 0; i < stored.stride() * 3; ++i)
        stored.data()[i] = static_cast<std::uint8_t>(i);
    for (int a = 1; a <= 8; ++a) {
        for (int b = 1; b <= 8; ++b) {
            const auto first = static_cast<Orientation>(a);
            const auto second = static_cast<Orientation>(b);
            Raster twice;
            Raster once;
            Raster between;
            orient_into(stored, first, between);
            orient_into(between, second, twice);
            orient_into(stored, followed_by(first, second), once);
            ASSERT_EQ(once.width(), twice.width()) << a << " then " << b;
            ASSERT_EQ(once.height(), twice.height()) << a << " then " << b;
            EXPECT_TRUE(std::equal(once.data(), once.data() + once.stride() * once.height(),
                                   twice.data()))
                << a << " then " << b;
        }
    }
}

}  // namespace
}  // namespace pixmerle
