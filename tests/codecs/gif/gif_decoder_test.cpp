/*
 * Builds small GIF files byte by byte from a recipe and checks that decode_gif and the header
 * stage gif_header agree on the canvas, on transparency and on the exact messages for refused
 * files. build_gif writes a recipe in GIF89a order and uses lzw_blocks for each frame's data.
 * header_of runs the header stage on the same bytes through a scratch file. Fixture files then
 * check that the header matches a whole decode, and that a file cut within its header fails at
 * open with the decoder's message.
 */
#include "codecs/gif/gif_decoder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"
#include "codecs/decoder_fixtures.h"
#include "codecs/open_source.h"
#include "imaging/argb_pixels.h"
#include "imaging/byte_writer.h"
#include "support/scratch_folder.h"

namespace pixmerle {
namespace {

using namespace testing;

// One image descriptor and its pixels. The defaults give a 2 x 2 frame at the origin, matching the
// default screen, and each index is a position 0 to 3 in a four-colour table.
struct Frame {
    int left = 0, top = 0, width = 2, height = 2;
    std::vector<std::uint8_t> indices;  // width x height
    std::optional<int> transparent;     // from a graphic control extension before it
    // When set, the frame's own four-colour table follows its descriptor.
    bool local_table = false;
};

struct GifRecipe {
    int screen_width = 2, screen_height = 2;
    bool global_table = true;
    std::vector<Frame> frames;
};

// Four colours: black, red, green, blue.
void write_table(ByteWriter& gif) { gif.u8({0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255}); }

// LZW with 2-bit roots and a clear code after every second index, so the code width
// stays at 3 bits and the encoder needs no dictionary.
std::vector<std::uint8_t> lzw_blocks(const std::vector<std::uint8_t>& indices) {
    std::vector<std::uint8_t> packed;
    unsigned accumulator = 0;
    int bits = 0;
    // Packs each 3-bit code least significant bit first and flushes every complete byte at once,
    // so the accumulator never holds more than 10 bits.
    auto emit = [&](unsigned code) {
        accumulator |= code << bits;
        bits += 3;
        while (bits >= 8) {
            packed.push_back(static_cast<std::uint8_t>(accumulator));
            accumulator >>= 8;
            bits -= 8;
        }
    };
    // Clear code 4 before each pair resets the table, so the next free code never passes 7 and
    // stays within 3 bits. For {1, 2, 3, 0} the codes are 4 1 2 4 3 0 5, which makes 21 bits in 3
    // bytes.
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (i % 2 == 0) emit(4);
        emit(indices[i]);
    }
    emit(5);
    if (bits > 0) packed.push_back(static_cast<std::uint8_t>(accumulator));
    // The leading 2 is the minimum code size, giving roots 0 to 3, clear 4 and end 5. Sub-blocks
    // of at most 255 bytes each carry a length byte, and a zero length ends the image.
    std::vector<std::uint8_t> blocks = {2};
    for (std::size_t i = 0; i < packed.size(); i += 255) {
        const std::size_t n = std::min<std::size_t>(255, packed.size() - i);
        blocks.push_back(static_cast<std::uint8_t>(n));
        blocks.insert(blocks.end(), packed.begin() + static_cast<std::ptrdiff_t>(i),
                      packed.begin() + static_cast<std::ptrdiff_t>(i + n));
    }
    blocks.push_back(0);
    return blocks;
}

std::vector<std::uint8_t> build_gif(const GifRecipe& r) {
    ByteWriter gif;
    gif.text("GIF89a")
        .le16(static_cast<std::uint32_t>(r.screen_width))
        .le16(static_cast<std::uint32_t>(r.screen_height));
    // 0x81 sets the table flag with size field 1, that is 2^(1+1) = 4 entries. Background index
    // and aspect ratio stay 0.
    gif.u8({r.global_table ? 0x81 : 0x00, 0, 0});
    if (r.global_table) write_table(gif);
    for (const Frame& f : r.frames) {
        // Graphic control extension with a 4-byte body: flags 1 mark the transparent index as
        // valid, the delay is 0, then come the index and a terminator.
        if (f.transparent) gif.u8({0x21, 0xF9, 4, 1, 0, 0, *f.transparent, 0});
        // 0x2C starts the image descriptor. Its packed byte uses the same 0x81 for a four-entry
        // local table.
        gif.u8({0x2C})
            .le16(static_cast<std::uint32_t>(f.left))
            .le16(static_cast<std::uint32_t>(f.top));
        gif.le16(static_cast<std::uint32_t>(f.width))
            .le16(static_cast<std::uint32_t>(f.height))
            .u8({f.local_table ? 0x81 : 0});
        if (f.local_table) write_table(gif);
        gif.append(lzw_blocks(f.indices));
    }
    gif.u8({0x3B});
    return gif.bytes();
}

namespace fs = std::filesystem;
using testing::write_file;

// gif_header of `bytes` as a file.
WholeImageHeader header_of(std::span<const std::uint8_t> bytes) {
    // gif_header reads through a SourceFile, so the bytes go to a real file first. The folder goes
    // away when the call returns.
    ScratchFolder folder;
    write_file(folder / "image.gif", bytes);
    SourceFile file(folder / "image.gif");
    return gif_header(file);
}

TEST(GifDecoder, FirstFrameOnItsCanvas) {
    struct Case {
        const char* name;
        GifRecipe recipe;
        int width, height;
        std::vector<std::uint32_t> pixels;
    };
    const Frame two_by_two{0, 0, 2, 2, {1, 2, 3, 0}, {}, false};
    // Expected pixels are row-major ARGB. The canvas width is the larger of the screen width and
    // the frame's right edge, for example 1 against 1 + 2 = 3. Index 2 marked transparent shows as
    // clear.
    const Case cases[] = {
        {"frame fills the screen", {2, 2, true, {two_by_two}}, 2, 2, {kRed, kGreen, kBlue, kBlack}},
        {"frame inside a larger screen",
         {3, 2, true, {{1, 1, 2, 1, {3, 1}, {}, false}}},
         3,
         2,
         {kClear, kClear, kClear, kClear, kBlue, kRed}},
        {"frame reaching past the screen widens the canvas",
         {1, 1, true, {{1, 0, 2, 1, {2, 2}, {}, false}}},
         3,
         1,
         {kClear, kGreen, kGreen}},
        {"transparent index", {2, 1, true, {{0, 0, 2, 1, {2, 1}, 2, false}}}, 2, 1, {kClear, kRed}},
        {"only the first frame counts",
         {2, 1, true, {{0, 0, 2, 1, {1, 1}, {}, false}, {0, 0, 2, 1, {3, 3}, 1, false}}},
         2,
         1,
         {kRed, kRed}},
        {"local colour table",
         {2, 1, false, {{0, 0, 2, 1, {3, 2}, {}, true}}},
         2,
         1,
         {kBlue, kGreen}},
        {"empty screen takes the frame's size",
         {0, 0, true, {{0, 0, 1, 2, {1, 3}, {}, false}}},
         1,
         2,
         {kRed, kBlue}},
    };
    for (const Case& c : cases) {
        const Image image = decode_gif(build_gif(c.recipe));
        EXPECT_EQ(image.width, c.width) << c.name;
        EXPECT_EQ(image.height, c.height) << c.name;
        EXPECT_EQ(argb_of(image), c.pixels) << c.name;
        // The image must be opaque exactly when no expected pixel is clear, whether clear comes
        // from uncovered canvas or from a transparent index.
        const bool covered = std::find(c.pixels.begin(), c.pixels.end(), kClear) == c.pixels.end();
        EXPECT_EQ(image.opaque, covered) << c.name;
        const WholeImageHeader header = header_of(build_gif(c.recipe));
        EXPECT_EQ(header.width, c.width) << c.name;
        EXPECT_EQ(header.height, c.height) << c.name;
    }
}

TEST(GifDecoder, RefusesFilesWithoutAUsableFirstFrame) {
    GifRecipe no_table{2, 1, false, {{0, 0, 2, 1, {1, 1}, {}, false}}};
    GifRecipe no_frame{2, 1, true, {}};
    // Four indices make 7 codes in 3 data bytes. Dropping the last 4 bytes removes the trailer,
    // the terminator and two data bytes, so the sub-block's length runs past the end of the file.
    auto short_frame = build_gif({2, 2, true, {{0, 0, 2, 2, {1, 1, 1, 1}, {}, false}}});
    short_frame.resize(short_frame.size() - 4);
    GifRecipe beyond_the_limit{40000, 40000, true, {{0, 0, 2, 1, {1, 1}, {}, false}}};
    // The frame's right edge 65534 + 2 = 65536 is over the limit even though the screen is only 2
    // wide.
    GifRecipe side_too_long{2, 1, true, {{65534, 0, 2, 1, {1, 1}, {}, false}}};
    const auto one_frame = build_gif({2, 1, true, {{0, 0, 2, 1, {1, 1}, {}, false}}});
    // This recipe has no control extension, so the image descriptor starts right after 13 bytes of
    // header and screen descriptor plus 4 x 3 table bytes.
    constexpr std::size_t kFrameAt = 13 + 12;  // past the screen and its table
    auto unknown_block = one_frame;
    unknown_block.insert(unknown_block.begin() + kFrameAt, 0x99);
    auto code_size_12 = one_frame;
    // The descriptor is 10 bytes long, so this is the LZW minimum code size byte, changed from 2
    // to 12.
    code_size_12[kFrameAt + 10] = 12;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string message;
        bool in_header;  // met by the header stage already
    };
    const Case cases[] = {
        {"no colour table", build_gif(no_table), "GIF image has no colour table", true},
        {"no frame", build_gif(no_frame), "GIF data holds no image", true},
        {"canvas beyond the pixel limit", build_gif(beyond_the_limit),
         "Image is too large (40000 x 40000 pixels)", true},
        {"canvas side beyond 65535", build_gif(side_too_long),
         "GIF image side exceeds 65535 pixels", true},
        {"frame data cut short", short_frame, "GIF file is truncated", false},
        {"a block of unknown type", unknown_block, "GIF data is damaged: a block of unknown type",
         true},
        {"LZW codes wider than 12 bits", code_size_12,
         "GIF image data is damaged: LZW code size 12", true},
    };
    // Each case must fail the whole decode with its exact message. The header stage must either
    // fail the same way, for in_header cases, or succeed with the width 2 that all other cases
    // share.
    for (const Case& c : cases) {
        try {
            decode_gif(c.bytes);
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const Error& error) {
            EXPECT_EQ(error.what(), c.message) << c.name;
        }
        try {
            const WholeImageHeader header = header_of(c.bytes);
            EXPECT_FALSE(c.in_header) << c.name << " passed the header stage";
            EXPECT_EQ(header.width, 2) << c.name;
        } catch (const Error& error) {
            EXPECT_TRUE(c.in_header) << c.name << ": " << error.what();
            EXPECT_EQ(error.what(), c.message) << c.name;
        }
    }
}

// For every GIF fixture the header gives the whole decode's canvas, and a need that holds
// the file and the decoded image.
TEST(GifHeader, GivesTheWholeDecodesCanvasForEveryFixture) {
    const std::vector<fs::path> files = testing::fixtures_with({".gif"});
    for (const fs::path& file : files) testing::expect_header_agrees_with_the_decode(file, true);
    // Keeps the test from passing when no fixtures are found.
    EXPECT_GE(files.size(), 5u);
}

// A file cut within its header fails at open, with the whole decode's error for it.
TEST(GifHeader, CutHeaderFailsAtOpenWithTheDecodersError) {
    ScratchFolder folder;
    const struct {
        const char* fixture;
        std::size_t cut;
    } cases[] = {
        {"plain.gif", 8},       // in the logical screen descriptor
        {"plain.gif", 400},     // in the global colour table
        {"plain.gif", 785},     // in the first image descriptor
        {"animated.gif", 790},  // in the application extension before the first frame
    };
    for (const auto& c : cases) {
        const fs::path path = folder / c.fixture;
        const std::vector<std::uint8_t> bytes = fixture_bytes(c.fixture);
        // Keeps only the first cut bytes of the fixture.
        write_file(path, std::span(bytes).first(c.cut));
        // The whole decode must fail first. open_source alone must then raise the identical
        // message.
        const std::string decode_error = testing::message_of([&] { decode_file(path); });
        ASSERT_NE(decode_error, "(no error)") << c.fixture << " cut at " << c.cut;
        // Refused when opened, with the same message.
        EXPECT_EQ(testing::message_of([&] { open_source(path); }), decode_error)
            << c.fixture << " cut at " << c.cut;
    }
}

}  // namespace
}  // namespace pixmerle
