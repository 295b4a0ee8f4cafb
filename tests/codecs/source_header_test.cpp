// What a codec's header stage knows before any pixel is decoded: the size the decode will
// give, and what the decode will hold in memory.
#include <gtest/gtest.h>

#include "base/error.h"
#include "codecs/decoder_fixtures.h"
#include "codecs/open_source.h"
#include "codecs/registry.h"
#include "codecs/writer_fixtures.h"
#include "support/scratch_folder.h"

namespace pixmerle {
namespace {

using testing::decoder_fixture;
using testing::fixture_bytes;
namespace fs = std::filesystem;
using testing::write_file;

std::uint64_t image_bytes(const Image& image) { return image.bgra.size(); }

// The header's size is the size the decoder produces, for every kind of file it reads. A
// file read as it is decoded needs at least a row; one decoded whole, the file and the image.
TEST(SourceHeader, GivesTheDecodedSizeAndWhatTheDecodeHolds) {
    struct Case {
        const char* name;
        bool whole;  // decoded whole: the file and the image are held
    };
    const Case cases[] = {
        {"animated.gif", true},     {"interlaced.gif", true},  {"plain.gif", true},
        {"transparent.gif", true},  {"arithmetic.jpg", false}, {"base420.jpg", false},
        {"base422.jpg", false},     {"cmyk.jpg", false},       {"gray.jpg", false},
        {"restart.jpg", false},     {"gray1.png", false},      {"gray16.png", false},
        {"pal8_trns.png", false},   {"rgba8.png", false},      {"png_named.jpg", false},
        {"mono1.bmp", false},       {"os2_v1.bmp", false},     {"rgb565.bmp", false},
        {"topdown24.bmp", false},   {"rle4.bmp", true},        {"rle8.bmp", true},
        {"argb32_v5.bmp", true},    {"lossy.webp", true},      {"lossless.webp", true},
        {"alpha_lossy.webp", true}, {"animated.webp", true},   {"rgb8_lzw.tif", false},
        {"planar_be.tif", false},   {"tiled_jpeg.tif", false}, {"multipage.tif", false},
        {"plain.heic", true},       {"alpha.heic", true},      {"rotated.heic", true},
        {"plain.avif", true},       {"mirrored.avif", true},
    };
    for (const Case& c : cases)
        testing::expect_header_agrees_with_the_decode(decoder_fixture(c.name), c.whole);
    // What is held whole beyond rows: an interlaced PNG's image, a progressive JPEG's
    // coefficients (at least 2 bytes a sample of each of three components).
    const Image interlaced = decode_file(decoder_fixture("interlaced.png"));
    EXPECT_GE(open_source(decoder_fixture("interlaced.png"))->decode_need(),
              image_bytes(interlaced));
    const Image progressive = decode_file(decoder_fixture("progressive.jpg"));
    EXPECT_GE(open_source(decoder_fixture("progressive.jpg"))->decode_need(),
              static_cast<std::uint64_t>(progressive.width) * progressive.height * 2 * 3);
}

// A photo read row by row needs its head and a few rows, never the image: a plain BMP, a
// sequential JPEG, a non-interlaced PNG and a TIFF in strips.
TEST(SourceHeader, StreamedPhotosNeedRowsNotTheImage) {
    testing::ScratchFolder folder;
    const Raster photo = testing_rasters::noise_raster(600, 400, 7);
    const std::uint64_t image = 600u * 400 * 4;
    for (const ImageFormat format :
         {ImageFormat::Bmp, ImageFormat::Jpeg, ImageFormat::Png, ImageFormat::Tiff}) {
        const fs::path file = folder / ("photo." + std::string(output_extension(format)));
        ASSERT_EQ(codec_for(format).write(photo, file, {}), WriteResult::Written);
        const auto source = open_source(file);
        EXPECT_GE(source->decode_need(), 600u * 4) << file;
        EXPECT_LT(source->decode_need(), image / 4) << file;
    }
}

// The frame header is found past large segments, as a camera's EXIF block and XMP make.
TEST(SourceHeader, JpegFrameFoundPastLargeSegments) {
    testing::ScratchFolder scratch;
    std::vector<std::uint8_t> bytes = fixture_bytes("base420.jpg");
    std::vector<std::uint8_t> segment{0xFF, 0xE1, 0xEA, 0x60};
    segment.resize(60000 + 2, 0x20);
    bytes.insert(bytes.begin() + 2, segment.begin(), segment.end());
    bytes.insert(bytes.begin() + 2, segment.begin(), segment.end());
    write_file(scratch / "exif.jpg", bytes);
    const Image image = decode_file(decoder_fixture("base420.jpg"));
    const auto source = open_source(scratch / "exif.jpg");
    EXPECT_EQ(source->width(), image.width);
    EXPECT_EQ(source->height(), image.height);
}

// What holds no readable header fails when it is opened, with the message that names it.
TEST(SourceHeader, NoReadableHeaderFailsAtOpen) {
    testing::ScratchFolder scratch;
    write_file(scratch / "empty.png", {});
    write_file(scratch / "text.png", std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'});
    std::vector<std::uint8_t> cut = fixture_bytes("rgba8.png");
    cut.resize(20);  // signature and the start of IHDR, no size
    write_file(scratch / "cut.png", cut);
    struct Case {
        fs::path file;
        std::string message_start;
    };
    const Case cases[] = {
        {scratch / "empty.png", "\"" + (scratch / "empty.png").string() + "\" is empty"},
        {scratch / "text.png",
         "Cannot decode image \"" + (scratch / "text.png").string() + "\". Unknown image format"},
        {scratch / "cut.png", "Cannot decode image \"" + (scratch / "cut.png").string() + "\". "},
        {scratch / "missing.png",
         "Cannot open file \"" + (scratch / "missing.png").string() + "\". "},
        {scratch.path(), "\"" + scratch.path().string() + "\" is not a regular file"},
        {"/dev/null", "\"/dev/null\" is not a regular file"},
    };
    for (const Case& c : cases) {
        try {
            open_source(c.file);
            ADD_FAILURE() << c.file << " was opened";
        } catch (const Error& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with(c.message_start))
                << c.file << ": " << error.what();
        }
    }
}

}  // namespace
}  // namespace pixmerle
