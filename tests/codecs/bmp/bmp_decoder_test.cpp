/*
 * build_bmp writes BMP files byte by byte from a BmpRecipe; each test feeds them to decode_bmp and
 * compares argb_of the result, top row first, with its opaque flag, or the Error message when the
 * file is refused. The default recipe is a 4x2, 8-bit, bottom-up image with a 40-byte header, and
 * each case changes only the fields it tests.
 */
#include "codecs/bmp/bmp_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "base/error.h"
#include "imaging/argb_pixels.h"
#include "imaging/byte_writer.h"

namespace pixmerle {
namespace {

using namespace testing;

// Fields left at their defaults give a valid uncompressed, palette-based file once palette and
// pixels are set.
struct BmpRecipe {
    std::uint32_t header_size = 40;
    std::int32_t width = 4;
    // Positive height means rows are stored bottom row first; a negative height stores them
    // top-down.
    std::int32_t height = 2;
    int bits = 8;
    std::uint32_t compression = 0;
    std::uint32_t colours_used = 0;
    std::vector<std::uint32_t> masks;    // inside a V4 header, or after a 40-byte one
    std::vector<std::uint32_t> palette;  // 0x00RRGGBB entries
    std::vector<std::uint8_t> pixels;
    // Added to the computed offset only, so the file's data stays where it is while the header
    // points before or beyond it.
    std::int64_t pixel_offset_shift = 0;  // moves the declared offset off the data
};

// Headers are written in full with zeros where a recipe says nothing.
std::vector<std::uint8_t> build_bmp(const BmpRecipe& r) {
    // info holds everything after the 14-byte file header: the info header, any masks outside it,
    // and the colour table; its size sets the pixel data offset.
    ByteWriter info;
    info.le32(r.header_size);
    // The 12-byte OS/2 1.x header has 16-bit width and height and no compression field.
    if (r.header_size == 12) {
        info.le16(static_cast<std::uint32_t>(r.width))
            .le16(static_cast<std::uint32_t>(r.height))
            .le16(1)
            .le16(static_cast<std::uint32_t>(r.bits));
    } else {
        // The casts keep a negative height's two's-complement bits, so -1 is stored as a top-down
        // height of 1.
        info.le32(static_cast<std::uint32_t>(r.width))
            .le32(static_cast<std::uint32_t>(r.height))
            .le16(1)
            .le16(static_cast<std::uint32_t>(r.bits));
        // A 16-byte header ends after the bit count; compression is written only if the header has
        // room for it.
        if (r.header_size >= 20) info.le32(r.compression);
        // Image size 0, 2835 pixels per metre (about 72 dpi) each way, colours used, and important
        // colours 0.
        if (r.header_size >= 40) info.le32(0).le32(2835).le32(2835).le32(r.colours_used).le32(0);
        const bool masks_inside = r.header_size > 40;
        for (std::size_t i = 0; masks_inside && i < r.masks.size(); ++i) info.le32(r.masks[i]);
        // zeros pads the header out to its declared size, so the masks of a 56- or 108-byte header
        // sit at its start and the rest stays zero.
        info.zeros(r.header_size - info.size());
        // For a 40-byte header the masks follow it, where the colour table would otherwise start.
        for (std::size_t i = 0; !masks_inside && i < r.masks.size(); ++i) info.le32(r.masks[i]);
    }
    // Entries are stored blue, green, red, plus a zero fourth byte except in the 12-byte header's
    // 3-byte entries.
    for (std::uint32_t colour : r.palette) {
        info.u8({int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF)});
        if (r.header_size != 12) info.u8({0});
    }
    // The offset is 14 plus everything in info: the default recipe with four colours gives 14 + 40
    // + 16 = 70.
    const auto offset = static_cast<std::uint32_t>(14 + static_cast<std::int64_t>(info.size()) +
                                                   r.pixel_offset_shift);
    ByteWriter file;
    // The size field counts the file header, info and pixel bytes; the reserved field is zero.
    file.text("BM")
        .le32(static_cast<std::uint32_t>(14 + info.size() + r.pixels.size()))
        .le32(0)
        .le32(offset);
    file.append(info.bytes()).append(r.pixels);
    return file.bytes();
}

// Palette indices 0 to 3 are black, red, green and blue, which the cases' index bytes refer to.
const std::vector<std::uint32_t> kFourColours = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};

TEST(BmpDecoder, RunLengthDataHonoursEscapesAndLeavesSkippedPixelsClear) {
    struct Case {
        const char* name;
        std::uint32_t compression;
        int bits;
        std::vector<std::uint8_t> data;
        std::vector<std::uint32_t> pixels;  // top row first
    };
    const Case cases[] = {
        // Bottom row: a run of 2 red, end of line. Top row: literal green, blue, blue.
        {"RLE8 runs and literals",
         1,
         8,
         {2, 1, 0, 0, 0, 3, 2, 3, 3, 0, 0, 1},
         {kGreen, kBlue, kBlue, kClear, kRed, kRed, kClear, kClear}},
        // A jump of (2, 1) from the start: only the top row's last two pixels get drawn.
        {"RLE8 jump",
         1,
         8,
         {0, 2, 2, 1, 2, 3, 0, 1},
         {kClear, kClear, kBlue, kBlue, kClear, kClear, kClear, kClear}},
        // A run of 9 on a row of 4 is cut at the row's end.
        {"RLE8 overlong run",
         1,
         8,
         {9, 2, 0, 0, 4, 1, 0, 1},
         {kRed, kRed, kRed, kRed, kGreen, kGreen, kGreen, kGreen}},
        // Nibble runs alternate; a literal of 3 nibbles is padded to 16 bits.
        {"RLE4 runs and odd literal",
         2,
         4,
         {4, 0x12, 0, 0, 0, 3, 0x31, 0x20, 0, 1},
         {kBlue, kRed, kGreen, kClear, kRed, kGreen, kRed, kGreen}},
        // End of bitmap right away: nothing drawn.
        {"RLE4 empty", 2, 4, {0, 1}, std::vector<std::uint32_t>(8, kClear)},
    };
    // Each case uses the default 4x2 size, and the row at the top of the image is listed first.
    for (const Case& c : cases) {
        BmpRecipe recipe;
        recipe.bits = c.bits;
        recipe.compression = c.compression;
        recipe.palette = kFourColours;
        recipe.pixels = c.data;
        const Image image = decode_bmp(build_bmp(recipe));
        EXPECT_EQ(argb_of(image), c.pixels) << c.name;
        // The image counts as opaque only if every pixel was drawn; any pixel left clear makes it
        // not opaque.
        const bool covered = std::none_of(c.pixels.begin(), c.pixels.end(),
                                          [](std::uint32_t p) { return p == kClear; });
        EXPECT_EQ(image.opaque, covered) << c.name;
    }
}

TEST(BmpDecoder, BitFieldsAndDefaultMasks) {
    struct Case {
        const char* name;
        int bits;
        std::uint32_t compression;
        std::uint32_t header_size;
        std::vector<std::uint32_t> masks;
        std::vector<std::uint8_t> pixel;  // one pixel, padded to 4 bytes
        std::uint32_t argb;
        bool opaque;
    };
    // In the 5-5-5 case, the bytes give 0x7C1F: red (>>10) and blue are 31, green 0, so magenta
    // 0xFFFF00FF.
    const Case cases[] = {
        {"16-bit plain is 5-5-5", 16, 0, 40, {}, {0x1F, 0x7C, 0, 0}, 0xFFFF00FF, true},
        {"5-6-5 after a 40-byte header",
         16,
         3,
         40,
         {0xF800, 0x07E0, 0x001F},
         {0xE0, 0x07, 0, 0},
         0xFF00FF00,
         true},
        {"32-bit plain ignores the fourth byte",
         32,
         0,
         108,
         {},
         {0x10, 0x20, 0x30, 0x00},
         0xFF302010,
         true},
        {"alpha mask in a V4 header",
         32,
         3,
         108,
         {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
         {0x10, 0x20, 0x30, 0x80},
         0x80302010,
         false},
        {"every alpha zero means no alpha",
         32,
         3,
         108,
         {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
         {0x10, 0x20, 0x30, 0x00},
         0xFF302010,
         true},
        {"alpha bit fields after a 40-byte header",
         32,
         6,
         40,
         {0xFF, 0xFF00, 0xFF0000, 0xFF000000},
         {0x10, 0x20, 0x30, 0x40},
         0x40102030,
         false},
        {"10-bit channels keep their high bits",
         32,
         3,
         56,
         {0x3FF00000, 0xFFC00, 0x3FF, 0},
         {0xFF, 0x03, 0, 0},
         0xFF0000FF,
         true},
    };
    // Each case is one pixel, its row padded to 4 bytes.
    for (const Case& c : cases) {
        BmpRecipe recipe;
        recipe.width = 1;
        recipe.height = 1;
        recipe.bits = c.bits;
        recipe.compression = c.compression;
        recipe.header_size = c.header_size;
        recipe.masks = c.masks;
        recipe.pixels = c.pixel;
        const Image image = decode_bmp(build_bmp(recipe));
        EXPECT_EQ(argb_of(image), std::vector<std::uint32_t>{c.argb}) << c.name;
        EXPECT_EQ(image.opaque, c.opaque) << c.name;
    }
}

TEST(BmpDecoder, ColourTablesAndOlderHeaders) {
    struct Case {
        const char* name;
        BmpRecipe recipe;
        std::vector<std::uint32_t> pixels;
    };
    // Index 3 lies outside the two declared entries and is read as black, so 1, 3, 0, 1 gives red,
    // black, black, red.
    BmpRecipe partial_table;  // two entries declared; index 3 lies outside the table
    partial_table.colours_used = 2;
    partial_table.palette = {0x000000, 0xFF0000};
    partial_table.height = 1;
    partial_table.pixels = {1, 3, 0, 1};
    BmpRecipe os2_v1;
    os2_v1.header_size = 12;
    os2_v1.bits = 1;
    os2_v1.palette = {0x0000FF, 0x00FF00};
    os2_v1.height = 1;
    // At 1 bit per pixel the high nibble 0101 gives indices 0, 1, 0, 1: blue, green, blue, green.
    os2_v1.pixels = {0x50, 0, 0, 0};  // 0101....
    BmpRecipe os2_v2;
    os2_v2.header_size = 16;
    os2_v2.bits = 4;
    os2_v2.palette = kFourColours;
    // Height -1 makes it top-down; the nibbles 1, 2, 3, 0 give red, green, blue, black.
    os2_v2.height = -1;
    os2_v2.pixels = {0x12, 0x30, 0, 0};
    const Case cases[] = {
        {"partial table", partial_table, {kRed, kBlack, kBlack, kRed}},
        {"OS/2 1.x, 3-byte entries", os2_v1, {kBlue, kGreen, kBlue, kGreen}},
        {"OS/2 2.x short header, top-down", os2_v2, {kRed, kGreen, kBlue, kBlack}},
    };
    for (const Case& c : cases) {
        const Image image = decode_bmp(build_bmp(c.recipe));
        EXPECT_EQ(argb_of(image), c.pixels) << c.name;
        EXPECT_TRUE(image.opaque) << c.name;
    }
}

TEST(BmpDecoder, RefusesWhatItCannotReadSafely) {
    // with builds a default 4x2 recipe whose 8 data bytes all use index 1, applies one change, and
    // returns the file's bytes.
    auto with = [](auto change) {
        BmpRecipe recipe;
        recipe.palette = kFourColours;
        recipe.pixels = std::vector<std::uint8_t>(8, 1);
        change(recipe);
        return build_bmp(recipe);
    };
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::string message;
    };
    const Case cases[] = {
        {with([](BmpRecipe& r) { r.header_size = 20; }), "Unsupported BMP header size 20"},
        {with([](BmpRecipe& r) { r.compression = 4; }), "Unsupported BMP compression 4"},
        {with([](BmpRecipe& r) {
             // Bit fields in a 16-bit image with a 64-byte header are refused as compression 3.
             r.header_size = 64;
             r.compression = 3;
             r.bits = 16;
         }),
         "Unsupported BMP compression 3"},
        {with([](BmpRecipe& r) { r.bits = 2; }), "Unsupported BMP bit depth 2"},
        {with([](BmpRecipe& r) {
             // RLE8 compression with a 4-bit depth is refused by its depth.
             r.compression = 1;
             r.bits = 4;
         }),
         "Unsupported BMP bit depth 4"},
        {with([](BmpRecipe& r) { r.width = 0; }), "Image has no pixels"},
        {with([](BmpRecipe& r) { r.width = -4; }), "Image has no pixels"},
        {with([](BmpRecipe& r) { r.height = std::numeric_limits<std::int32_t>::min(); }),
         "Image is too large (4 x 2147483648 pixels)"},
        {with([](BmpRecipe& r) { r.palette.clear(); }), "BMP colour table is missing"},
        {with([](BmpRecipe& r) { r.pixel_offset_shift = -20; }),
         "BMP pixel data offset is invalid"},
        {with([](BmpRecipe& r) { r.pixel_offset_shift = 1000; }),
         "BMP pixel data offset is invalid"},
        {with([](BmpRecipe& r) { r.pixels.resize(7); }), "BMP pixel data is truncated"},
        {with([](BmpRecipe& r) {
             r.bits = 16;
             r.compression = 3;
             // 0xF00F has a gap between its set bits, so it is refused.
             r.masks = {0xF00F, 0x0F0, 0};
         }),
         "BMP bit fields are not contiguous"},
        {with([](BmpRecipe& r) {
             r.bits = 16;
             r.compression = 3;
             // A 24-bit red mask cannot fit a 16-bit pixel.
             r.masks = {0xFF0000, 0xFF00, 0xFF};
         }),
         "BMP bit fields do not fit the pixel size"},
        {with([](BmpRecipe& r) {
             r.compression = 1;
             // Two runs and no end-of-bitmap mark: the data ends before the image is complete.
             r.pixels = {2, 1, 0, 0, 2, 1};
         }),
         "BMP pixel data is truncated"},
        {with([](BmpRecipe& r) {
             r.compression = 1;
             // A jump escape needs two bytes after it; only one follows.
             r.pixels = {0, 5, 1, 2};
         }),
         "BMP pixel data is truncated"},
        {std::vector<std::uint8_t>{'B', 'M', 0, 0}, "BMP data is truncated"},
        {std::vector<std::uint8_t>{'B', 'A', 0, 0}, "Not a BMP file"},
    };
    // A decode that returns is a failure; a refused file must give exactly the expected message.
    for (const Case& c : cases) {
        try {
            decode_bmp(c.bytes);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const Error& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

TEST(BmpDecoder, LastRowMayLackItsPadding) {
    // A 24-bit row of 3 pixels takes 9 bytes, padded to 12 in the file.
    BmpRecipe recipe;
    recipe.width = 3;
    recipe.height = 2;
    recipe.bits = 24;
    // Bottom row blue, red, green plus 3 padding bytes; top row without padding.
    recipe.pixels = {255, 0, 0, 0, 0, 255, 0, 255, 0, 9, 9, 9, 0, 0, 0, 0, 0, 0, 255, 255, 255};
    // Rows are stored bottom-up, so the stored second row (black, black, white) comes first; the
    // stored first row reads as blue, red, green from its bytes in blue-green-red order.
    EXPECT_EQ(argb_of(decode_bmp(build_bmp(recipe))),
              (std::vector<std::uint32_t>{kBlack, kBlack, 0xFFFFFFFF, kBlue, kRed, kGreen}));
}

}  // namespace
}  // namespace pixmerle
