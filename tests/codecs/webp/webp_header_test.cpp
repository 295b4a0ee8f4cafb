#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"
#include "codecs/decoder_fixtures.h"
#include "codecs/open_source.h"
#include "codecs/webp/webp_decoder.h"
#include "support/scratch_folder.h"

namespace pixmerle {
namespace {

using testing::fixture_bytes;
using testing::ScratchFolder;
namespace fs = std::filesystem;
using testing::write_file;

void put_le32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::vector<std::uint8_t> first_bytes(const char* fixture, std::size_t count) {
    std::vector<std::uint8_t> bytes = fixture_bytes(fixture);
    bytes.resize(count);
    return bytes;
}

// lossless.webp (VP8X, then VP8L) with a chunk of `size` bytes that libwebp skips between
// the two, so the coding lies that far into the file.
std::vector<std::uint8_t> lossless_coding_at(std::uint32_t size) {
    std::vector<std::uint8_t> bytes = fixture_bytes("lossless.webp");
    std::vector<std::uint8_t> chunk = {'X', 'P', 'A', 'D', 0, 0, 0, 0};
    put_le32(chunk, 4, size);
    chunk.resize(8 + size, 0);
    constexpr std::size_t kAfterVp8x = 12 + 8 + 10;
    bytes.insert(bytes.begin() + kAfterVp8x, chunk.begin(), chunk.end());
    put_le32(bytes, 4, static_cast<std::uint32_t>(bytes.size() - 8));
    return bytes;
}

// For every WebP fixture, and for a lossless one whose coding lies past the first 64 KiB,
// the header gives the whole decode's canvas and coding before start(), and a need that
// holds the file and the decoded image.
TEST(WebpHeader, GivesTheWholeDecodesCanvasAndCodingForEveryFixture) {
    ScratchFolder folder;
    write_file(folder / "far.webp", lossless_coding_at(100000));
    std::vector<fs::path> files = testing::fixtures_with({".webp"});
    files.push_back(folder / "far.webp");
    // The fixtures' codings, as they were made (tests/fixtures/decoders/INDEX.txt,
    // tests/fixtures/colour/make.sh); animated.webp's lossless frames make no still image.
    const std::set<std::string> lossless = {"far.webp", "lossless.webp", "alpha_lossless.webp",
                                            "display_p3.webp"};
    for (const fs::path& file : files) {
        testing::expect_header_agrees_with_the_decode(file, true);
        EXPECT_EQ(open_source(file)->lossless_coding(), lossless.contains(file.filename().string()))
            << file;
    }
    EXPECT_GE(files.size(), 7u);
}

// A header cut short or damaged fails at open, with the whole decode's error for it; so
// does a canvas beyond the pixel limit.
TEST(WebpHeader, BadHeaderFailsAtOpenWithTheDecodersError) {
    ScratchFolder folder;
    std::vector<std::uint8_t> bad_signature = fixture_bytes("alpha_lossless.webp");
    bad_signature[20] = 0x2E;  // VP8L's signature byte is 0x2F
    std::vector<std::uint8_t> huge_canvas = fixture_bytes("animated.webp");
    constexpr std::size_t kCanvas = 12 + 8 + 4;  // 24-bit sides minus one
    for (const std::size_t side : {kCanvas, kCanvas + 3}) {
        huge_canvas[side] = (20000 - 1) & 0xFF;
        huge_canvas[side + 1] = (20000 - 1) >> 8;
    }
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string reason;  // decode_webp's
    } cases[] = {
        {"RIFF header only", first_bytes("lossy.webp", 12), "WebP data is truncated"},
        {"VP8X chunk cut", first_bytes("lossy.webp", 25), "WebP data is truncated"},
        {"VP8L header cut", first_bytes("alpha_lossless.webp", 22), "WebP data is truncated"},
        {"bad VP8L signature", bad_signature, "Invalid WebP data"},
        {"canvas beyond the pixel limit", huge_canvas, "Image is too large (20000 x 20000 pixels)"},
    };
    for (const auto& c : cases) {
        const fs::path path = folder / "bad.webp";
        write_file(path, c.bytes);
        const std::string decode_error = testing::message_of([&] { decode_file(path); });
        EXPECT_TRUE(decode_error.ends_with(". " + c.reason)) << c.name << ": " << decode_error;
        // Refused when opened, with the same message.
        EXPECT_EQ(testing::message_of([&] { open_source(path); }), decode_error) << c.name;
    }
}

}  // namespace
}  // namespace pixmerle
