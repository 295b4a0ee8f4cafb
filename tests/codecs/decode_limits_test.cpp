// Headers that claim huge images are refused before anything large is allocated. This
// program replaces the global allocator to record the largest single request, and under
// AddressSanitizer also watches every malloc, so the libraries' buffers count too.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>

#include "base/error.h"
#include "codecs/decoder_fixtures.h"
#include "codecs/jpeg/jpeg_test_encoder.h"
#include "codecs/open_source.h"
#include "imaging/byte_writer.h"
#include "support/replaced_allocator.h"
#include "support/scratch_folder.h"

namespace {
std::atomic<std::size_t> largest_request{0};

void record_request(std::size_t size) {
    std::size_t seen = largest_request.load();
    while (size > seen && !largest_request.compare_exchange_weak(seen, size)) {
    }
}

}  // namespace

void on_new_request(std::size_t size) { record_request(size); }

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/allocator_interface.h>
namespace {
void on_malloc(const volatile void*, std::size_t size) { record_request(size); }
void on_free(const volatile void*) {}
const int hooks_installed = __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free);
}  // namespace
#endif
#endif

namespace pixmerle {
namespace {

using testing::ByteWriter;

constexpr std::size_t kSmallAllocation = 16u << 20;

void append_png_chunk(ByteWriter& png, const ByteWriter& type_and_data) {
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, type_and_data.bytes().data(), static_cast<uInt>(type_and_data.size())));
    png.be32(static_cast<std::uint32_t>(type_and_data.size() - 4))
        .append(type_and_data.bytes())
        .be32(crc);
}

struct PngHeader {
    std::uint8_t bit_depth = 8, colour_type = 6, interlace = 0;
};

// The header and a first IDAT holding `data`, where libpng stops reading the header chunks.
std::vector<std::uint8_t> png_claiming(std::uint32_t width, std::uint32_t height,
                                       PngHeader header = {},
                                       const std::vector<std::uint8_t>& data = {}) {
    ByteWriter png;
    png.u8({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
    append_png_chunk(png, ByteWriter().text("IHDR").be32(width).be32(height).u8(
                              {header.bit_depth, header.colour_type, 0, 0, header.interlace}));
    append_png_chunk(png, ByteWriter().text("IDAT").append(data));
    append_png_chunk(png, ByteWriter().text("IEND"));
    return png.bytes();
}

// A small PNG whose text chunk, after the header, claims `length` bytes the file lacks.
std::vector<std::uint8_t> png_text_claiming(std::uint32_t length) {
    std::vector<std::uint8_t> png = png_claiming(32, 24);
    constexpr std::ptrdiff_t kAfterHeader = 8 + 25;
    const auto chunk = ByteWriter().be32(length).text("zTXt").text("Comment").bytes();
    png.insert(png.begin() + kAfterHeader, chunk.begin(), chunk.end());
    return png;
}

std::vector<std::uint8_t> jpeg_claiming(int width, int height) {
    auto bytes = testing::fixture_bytes("base420.jpg");
    testing::patch_jpeg_size(bytes, width, height);
    return bytes;
}

// A full-chroma progressive stream needs libjpeg to hold every coefficient: 1.5 GiB at
// this size, within the pixel limit; a few hundred bytes cannot code that many blocks,
// so the stream is refused before those buffers exist.
std::vector<std::uint8_t> progressive_jpeg_claiming(int width, int height) {
    testing::JpegRecipe recipe;
    recipe.progressive = true;
    recipe.full_chroma = true;
    auto bytes = testing::encode_jpeg(recipe, [](int x, int y, std::uint8_t* rgb) {
        rgb[0] = static_cast<std::uint8_t>(x * 20);
        rgb[1] = static_cast<std::uint8_t>(y * 20);
        rgb[2] = 90;
    });
    testing::patch_jpeg_size(bytes, width, height);
    return bytes;
}

// One 1 x 1 frame at (left, top) on a screen of the given size.
std::vector<std::uint8_t> gif_claiming(int screen_width, int screen_height, int left,
                                       int frame_width) {
    ByteWriter gif;
    gif.text("GIF89a")
        .le16(static_cast<std::uint32_t>(screen_width))
        .le16(static_cast<std::uint32_t>(screen_height));
    gif.u8({0x80, 0, 0, 0, 0, 0, 255, 255, 255});  // global table of two colours
    gif.u8({0x2C})
        .le16(static_cast<std::uint32_t>(left))
        .le16(0)
        .le16(static_cast<std::uint32_t>(frame_width))
        .le16(1)
        .u8({0});
    gif.u8({2, 2, 0x44, 0x01, 0, 0x3B});  // clear, index 0, end
    return gif.bytes();
}

std::vector<std::uint8_t> bmp_claiming(std::int32_t width, std::int32_t height) {
    ByteWriter bmp;
    bmp.text("BM").le32(0).le32(0).le32(54);
    bmp.le32(40)
        .le32(static_cast<std::uint32_t>(width))
        .le32(static_cast<std::uint32_t>(height))
        .le16(1)
        .le16(24);
    bmp.zeros(24).u8({1, 2, 3, 0});
    return bmp.bytes();
}

// A baseline TIFF directory: 8-bit RGB, one uncompressed strip of three bytes.
std::vector<std::uint8_t> tiff_claiming(std::uint32_t width, std::uint32_t height) {
    struct Entry {
        std::uint16_t tag, type;
        std::uint32_t value;
    };
    constexpr std::uint16_t kShort = 3, kLong = 4;
    const Entry entries[] = {{256, kLong, width}, {257, kLong, height}, {258, kShort, 8},
                             {259, kShort, 1},    {262, kShort, 2},     {273, kLong, 8},
                             {277, kShort, 3},    {278, kLong, height}, {279, kLong, 3}};
    ByteWriter tiff;
    tiff.text("II").le16(42).le32(12).u8({1, 2, 3, 0});
    tiff.le16(static_cast<std::uint32_t>(std::size(entries)));
    for (const Entry& e : entries) {
        tiff.le16(e.tag).le16(e.type).le32(1);
        if (e.type == kShort)
            tiff.le16(e.value).le16(0);
        else
            tiff.le32(e.value);
    }
    tiff.le32(0);
    return tiff.bytes();
}

// A fixture whose every box `box` gets `width` x `height` (big-endian, after the box's
// version and flags when `full_box`).
std::vector<std::uint8_t> with_box_size(const std::string& fixture, std::string_view box,
                                        bool full_box, std::uint32_t width, std::uint32_t height) {
    auto bytes = testing::fixture_bytes(fixture);
    const std::size_t skip = full_box ? 4 : 0;
    for (std::size_t at = 0; at + 4 + skip + 8 <= bytes.size(); ++at) {
        if (!std::equal(box.begin(), box.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at)))
            continue;
        std::uint8_t* size = bytes.data() + at + 4 + skip;
        for (int i = 0; i < 4; ++i) {
            size[i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
            size[4 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
        }
    }
    return bytes;
}

// animated.webp's VP8X canvas, 24-bit little-endian sides minus one, set to w x h.
std::vector<std::uint8_t> webp_canvas_claiming(std::uint32_t width, std::uint32_t height) {
    auto bytes = testing::fixture_bytes("animated.webp");
    constexpr std::size_t kCanvas = 12 + 8 + 4;  // RIFF header, VP8X chunk header, flags
    for (int i = 0; i < 3; ++i) {
        bytes[kCanvas + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>((width - 1) >> (8 * i));
        bytes[kCanvas + 3 + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>((height - 1) >> (8 * i));
    }
    return bytes;
}

TEST(DecodeLimits, HeadersClaimingTooManyPixelsAreRefusedBeforeAllocating) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string message;
    };
    const Case cases[] = {
        {"PNG", png_claiming(20000, 20000), "Image is too large (20000 x 20000 pixels)"},
        {"PNG one row", png_claiming((1u << 28) + 1, 1),
         "Image is too large (268435457 x 1 pixels)"},
        // libpng would size and clear 3.4 GB of 16-bit row buffers for this one row.
        {"PNG row within the limit", png_claiming(213909609, 1, {.bit_depth = 16}),
         "Unexpected end of PNG data"},
        {"interlaced PNG within the limit", png_claiming(16384, 16384, {.interlace = 1}),
         "Unexpected end of PNG data"},
        {"PNG text chunk", png_text_claiming(0x6C000000), "Unexpected end of PNG data"},
        {"JPEG", jpeg_claiming(20000, 20000), "Image is too large (20000 x 20000 pixels)"},
        {"progressive JPEG", progressive_jpeg_claiming(16384, 16384), "Premature end of JPEG file"},
        {"GIF", gif_claiming(40000, 40000, 0, 1), "Image is too large (40000 x 40000 pixels)"},
        {"GIF side", gif_claiming(10, 10, 65535, 1), "GIF image side exceeds 65535 pixels"},
        {"BMP", bmp_claiming(20000, -20000), "Image is too large (20000 x 20000 pixels)"},
        {"BMP within the limit", bmp_claiming(16384, 16384), "BMP pixel data is truncated"},
        {"WebP canvas", webp_canvas_claiming(20000, 20000),
         "Image is too large (20000 x 20000 pixels)"},
        {"TIFF", tiff_claiming(20000, 20000), "Image is too large (20000 x 20000 pixels)"},
        {"HEIC", with_box_size("plain.heic", "ispe", true, 20000, 20000),
         "Image is too large (20000 x 20000 pixels)"},
        {"AVIF", with_box_size("plain.avif", "ispe", true, 20000, 20000),
         "Image is too large (20000 x 20000 pixels)"},
    };
    testing::ScratchFolder folder;
    for (const Case& c : cases) {
        largest_request = 0;
        try {
            decode_bytes(c.bytes);
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const Error& error) {
            EXPECT_EQ(error.what(), c.message) << c.name;
        }
        EXPECT_LT(largest_request.load(), kSmallAllocation) << c.name;

        // The header stage of the batch's decode refuses it as well, when the file is opened.
        const std::filesystem::path file = folder / "claim";
        testing::write_file(file, c.bytes);
        largest_request = 0;
        try {
            open_source(file);
            ADD_FAILURE() << c.name << " was opened";
        } catch (const Error& error) {
            EXPECT_EQ(error.what(), "Cannot decode image \"" + file.string() + "\". " + c.message)
                << c.name;
        }
        EXPECT_LT(largest_request.load(), kSmallAllocation) << c.name;
    }
}

TEST(DecodeLimits, AnImageAtTheLimitOfOneSideStillDecodes) {
    // 65535 is the widest GIF canvas; the frame at its right edge is drawn there.
    largest_request = 0;
    const Image image = decode_bytes(gif_claiming(10, 1, 65534, 1));
    ASSERT_EQ(image.width, 65535);
    EXPECT_EQ(image.bgra[65534 * 4 + 2], 0);  // the frame's black pixel
    EXPECT_EQ(image.bgra[65534 * 4 + 3], 255);
    EXPECT_EQ(image.bgra[0 + 3], 0);  // screen the frame does not cover
    EXPECT_FALSE(image.opaque);
}

// The densest deflate stream, every row zero at level 9, is within the room a file of its
// size is allowed for its pixels.
TEST(DecodeLimits, TheDensestPngDataStillDecodes) {
    constexpr std::uint32_t kSide = 2048;
    const std::vector<std::uint8_t> rows((kSide + 1) * kSide, 0);  // filter byte and grey
    std::vector<std::uint8_t> data(compressBound(static_cast<uLong>(rows.size())));
    uLongf size = static_cast<uLongf>(data.size());
    ASSERT_EQ(compress2(data.data(), &size, rows.data(), static_cast<uLong>(rows.size()), 9), Z_OK);
    data.resize(size);
    ASSERT_GT(rows.size() / data.size(), 1000u);

    const Image image =
        decode_bytes(png_claiming(kSide, kSide, {.bit_depth = 8, .colour_type = 0}, data));
    ASSERT_EQ(image.width, static_cast<int>(kSide));
    EXPECT_TRUE(image.opaque);
    EXPECT_TRUE(std::all_of(image.bgra.begin(), image.bgra.end(), [i = 0](std::uint8_t v) mutable {
        return v == ((i++ % 4 == 3) ? 255 : 0);
    }));
}

}  // namespace
}  // namespace pixmerle
