#include "codecs/source_need.h"

#include <gtest/gtest.h>

#include <fstream>

#include "codecs/decode.h"
#include "codecs/decoder_fixtures.h"
#include "support/scratch_folder.h"

namespace pixmerle {
namespace {

using testing::decoder_fixture;
using testing::fixture_bytes;
namespace fs = std::filesystem;

void write_file(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// The header's size is the size the decoder produces, for every kind of file it reads.
TEST(SourceHeader, GivesTheDecodedSizeOfEveryFixture) {
    for (const char* name :
         {"animated.gif",   "interlaced.gif",   "plain.gif",     "transparent.gif",
          "arithmetic.jpg", "base420.jpg",      "base422.jpg",   "cmyk.jpg",
          "gray.jpg",       "progressive.jpg",  "restart.jpg",   "gray1.png",
          "gray16.png",     "interlaced.png",   "pal8_trns.png", "rgba8.png",
          "png_named.jpg",  "argb32_v5.bmp",    "mono1.bmp",     "os2_v1.bmp",
          "rle4.bmp",       "rgb565.bmp",       "topdown24.bmp", "lossy.webp",
          "lossless.webp",  "alpha_lossy.webp", "animated.webp", "rgb8_lzw.tif",
          "planar_be.tif",  "tiled_jpeg.tif",   "multipage.tif", "plain.heic",
          "alpha.heic",     "plain.avif",       "mirrored.avif"}) {
        const std::optional<SourceHeader> header = probe_source_header(decoder_fixture(name));
        ASSERT_TRUE(header) << name;
        const Image image = decode_file(decoder_fixture(name));
        EXPECT_EQ(header->width, image.width) << name;
        EXPECT_EQ(header->height, image.height) << name;
        EXPECT_EQ(header->file_bytes, fs::file_size(decoder_fixture(name))) << name;
        // JPEG, PNG, TIFF and plain BMP are read from the file as they are decoded: what
        // they hold whole (an interlaced PNG, a progressive JPEG's coefficients) or a few
        // rows. The other formats, and BMP with RLE or alpha, are decoded from the whole file.
        const bool from_file =
            header->format == ImageFormat::Jpeg || header->format == ImageFormat::Png ||
            header->format == ImageFormat::Tiff ||
            (header->format == ImageFormat::Bmp && header->whole_image_bytes == 0);
        const std::uint64_t least = !from_file
                                        ? header->file_bytes + image.bgra.size()
                                        : std::max<std::uint64_t>(header->whole_image_bytes,
                                                                  image.bgra.size() / image.height);
        EXPECT_GE(decode_need(*header), least) << name;
    }
    EXPECT_GE(probe_source_header(decoder_fixture("interlaced.png"))->whole_image_bytes,
              decode_file(decoder_fixture("interlaced.png")).bgra.size());
    EXPECT_EQ(probe_source_header(decoder_fixture("rgba8.png"))->whole_image_bytes, 0u);
    for (const char* streamed : {"mono1.bmp", "os2_v1.bmp", "rgb565.bmp", "topdown24.bmp"})
        EXPECT_EQ(probe_source_header(decoder_fixture(streamed))->whole_image_bytes, 0u)
            << streamed;
    for (const char* whole : {"rle4.bmp", "rle8.bmp", "argb32_v5.bmp"})
        EXPECT_GT(probe_source_header(decoder_fixture(whole))->whole_image_bytes, 0u) << whole;
}

// A plain 24-bit photo read row by row needs its head and a few rows, never the image; a
// TIFF its band of rows (one strip here, the whole image when stored in one strip).
TEST(SourceHeader, StreamedBmpAndTiffNeedRowsNotTheImage) {
    const SourceHeader plain{ImageFormat::Bmp, 6000, 4000, 72000054, 0};
    SourceHeader rle = plain;
    rle.whole_image_bytes = 6000u * 4000 * 4;
    EXPECT_GE(decode_need(plain), 6000u * 4);
    EXPECT_LT(decode_need(plain), 1u << 20);
    EXPECT_GE(decode_need(rle), 72000054u + 6000u * 4000 * 4);

    SourceHeader strips{ImageFormat::Tiff, 6000, 4000, 40000000, 0};
    strips.block_pixels = 6000u * 16;
    strips.samples = 3;
    strips.band_rows = 16;
    EXPECT_GE(decode_need(strips), 6000u * 16 * 4);
    EXPECT_LT(decode_need(strips), 4u << 20);
    SourceHeader one_strip = strips;
    one_strip.block_pixels = 6000u * 4000;
    one_strip.band_rows = 4000;
    EXPECT_GE(decode_need(one_strip), 6000u * 4000 * 4);
}

// libheif 1.15, which made rotated.heic, writes the size after its turn into "ispe",
// where the standard wants the size before; the header then gives the sides swapped. The
// pixel count, which is what the budget needs, is right either way.
TEST(SourceHeader, TurnedHeifCountsItsPixels) {
    const std::optional<SourceHeader> header = probe_source_header(decoder_fixture("rotated.heic"));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->width * header->height, 23 * 37);
}

TEST(SourceHeader, JpegFrameFoundPastLargeSegmentsAndProgressiveCostsItsCoefficients) {
    testing::ScratchFolder scratch;
    std::vector<std::uint8_t> bytes = fixture_bytes("base420.jpg");
    // Two 60000-byte APP1 segments after SOI, as a large EXIF block and XMP would be.
    std::vector<std::uint8_t> segment{0xFF, 0xE1, 0xEA, 0x60};
    segment.resize(60000 + 2, 0x20);
    bytes.insert(bytes.begin() + 2, segment.begin(), segment.end());
    bytes.insert(bytes.begin() + 2, segment.begin(), segment.end());
    write_file(scratch / "exif.jpg", bytes);

    const std::optional<SourceHeader> sequential = probe_source_header(scratch / "exif.jpg");
    const std::optional<SourceHeader> progressive =
        probe_source_header(decoder_fixture("progressive.jpg"));
    ASSERT_TRUE(sequential && progressive);
    const Image image = decode_file(decoder_fixture("base420.jpg"));
    EXPECT_EQ(sequential->width, image.width);
    EXPECT_EQ(sequential->height, image.height);
    EXPECT_EQ(sequential->whole_image_bytes, 0u);
    // Every coefficient of three components: at least 2 bytes a pixel each.
    EXPECT_GE(progressive->whole_image_bytes,
              static_cast<std::uint64_t>(progressive->width * progressive->height) * 2 * 3);

    // A 12 MP photo: what libjpeg keeps whole adds to the need.
    const SourceHeader photo{ImageFormat::Jpeg, 4000, 3000, 3000000, 0};
    SourceHeader progressive_photo = photo;
    progressive_photo.whole_image_bytes = 4000u * 3000 * 2 * 3;
    EXPECT_GE(decode_need(photo), 4000u * 16 * 4);  // a band of rows, never the image
    EXPECT_LT(decode_need(photo), 4000u * 3000);
    EXPECT_GE(decode_need(progressive_photo), decode_need(photo) + 4000u * 3000 * 2 * 3);
}

TEST(SourceHeader, NoneForWhatIsNoReadableImageHeader) {
    testing::ScratchFolder scratch;
    write_file(scratch / "empty.png", {});
    write_file(scratch / "text.png", {'h', 'e', 'l', 'l', 'o'});
    std::vector<std::uint8_t> cut = fixture_bytes("rgba8.png");
    cut.resize(20);  // signature and the start of IHDR, no size
    write_file(scratch / "cut.png", cut);
    std::vector<std::uint8_t> no_frame = fixture_bytes("plain.gif");
    no_frame.resize(13 + 3 * 256);
    no_frame.push_back(0x3B);  // the trailer right after the colour table
    write_file(scratch / "no_frame.gif", no_frame);

    for (const fs::path& file : {scratch / "empty.png", scratch / "text.png", scratch / "cut.png",
                                 scratch / "no_frame.gif", scratch / "missing.png", scratch.path(),
                                 fs::path("/dev/null")}) {
        EXPECT_FALSE(probe_source_header(file)) << file;
    }
}

// Beyond the pixel limit the decoder refuses the header before it allocates anything: a
// decoder that reads the file as it decodes has read nothing else, the others the file.
TEST(SourceHeader, SizeBeyondThePixelLimitNeedsOnlyTheFile) {
    const SourceHeader bomb{ImageFormat::Png, 100000, 100000, 1000, 0};
    EXPECT_EQ(decode_need(bomb), 0u);
    const SourceHeader negative{ImageFormat::Bmp, -5, 10, 70, 0};
    EXPECT_EQ(decode_need(negative), 70u);
}

}  // namespace
}  // namespace pixmerle
