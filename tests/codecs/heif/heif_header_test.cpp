#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "codecs/decoder_fixtures.h"
#include "codecs/heif/heif_decoder.h"
#include "codecs/open_source.h"
#include "support/scratch_folder.h"

namespace pixmerle {
namespace {

using testing::decoder_fixture;
using testing::fixture_bytes;
using testing::ScratchFolder;
namespace fs = std::filesystem;
using testing::write_file;

// For every HEIC and AVIF fixture the header gives the whole decode's size, and a need
// that holds the file and the decoded image.
TEST(HeifHeader, GivesTheWholeDecodesSizeForEveryFixture) {
    const std::vector<fs::path> files = testing::fixtures_with({".heic", ".avif"});
    for (const fs::path& file : files) testing::expect_header_agrees_with_the_decode(file, true);
    EXPECT_GE(files.size(), 9u);
}

// rotated.heic's 37 x 23 grid is turned a quarter: the header's sides are the upright ones.
TEST(HeifHeader, TurnedImageHasItsUprightSides) {
    const auto source = open_source(decoder_fixture("rotated.heic"));
    EXPECT_EQ(source->width(), 23);
    EXPECT_EQ(source->height(), 37);
}

// `fixture` with `change` applied to the sides (big-endian width, height) of every "ispe".
template <typename Change>
std::vector<std::uint8_t> with_ispe(const char* fixture, Change change) {
    std::vector<std::uint8_t> bytes = fixture_bytes(fixture);
    constexpr std::string_view kIspe = "ispe";
    for (auto at = bytes.begin();
         (at = std::search(at, bytes.end(), kIspe.begin(), kIspe.end())) != bytes.end(); ++at)
        change(&*at + 4 + 4);  // past the type, the version and the flags
    return bytes;
}

void put_be32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

std::vector<std::uint8_t> claiming(std::uint32_t width, std::uint32_t height) {
    return with_ispe("plain.heic", [&](std::uint8_t* sides) {
        put_be32(sides, width);
        put_be32(sides + 4, height);
    });
}

// Every "ispe" two rows shorter than the coded image, which libheif decodes whole.
std::vector<std::uint8_t> two_rows_short(const char* fixture) {
    return with_ispe(
        fixture, [](std::uint8_t* sides) { sides[7] = static_cast<std::uint8_t>(sides[7] - 2); });
}

std::vector<std::uint8_t> first_bytes(std::size_t count) {
    std::vector<std::uint8_t> bytes = fixture_bytes("plain.heic");
    bytes.resize(count);
    return bytes;
}

// plain.avif as an AV1 image sequence ("avis") whose "meta" box is gone: what libheif
// 1.15 sees of an animated AVIF that has no still image.
std::vector<std::uint8_t> sequence_without_still_image() {
    std::vector<std::uint8_t> bytes = fixture_bytes("plain.avif");
    constexpr std::string_view kMeta = "meta";
    std::copy_n("avis", 4, bytes.begin() + 8);
    std::copy_n("free", 4, std::search(bytes.begin(), bytes.end(), kMeta.begin(), kMeta.end()));
    return bytes;
}

// plain.heic is "ftyp" (28 bytes), "meta" (to 513), "mdat". A header cut short, a file
// whose coded data is cut from under its item locations, or a size beyond the pixel limit
// fails at open, with the whole decode's error for it.
TEST(HeifHeader, BadHeaderFailsAtOpenWithTheDecodersError) {
    ScratchFolder folder;
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string reason;  // decode_heif's
    } cases[] = {
        {"ftyp cut", first_bytes(20), "No 'ftyp' box"},
        {"meta cut", first_bytes(200), "No 'meta' box"},
        {"mdat cut", first_bytes(1000), "Extent in iloc box references data outside of file"},
        {"beyond the pixel limit", claiming(20000, 20000),
         "Image is too large (20000 x 20000 pixels)"},
        // Beyond libheif's own bound too, which it reports as a failed allocation.
        {"beyond libheif's bound", claiming(60000, 60000),
         "Image is too large (60000 x 60000 pixels)"},
        {"a side beyond libheif's bound", claiming(40000, 100),
         "HEIF image exceeds the sizes the decoder reads"},
        {"an image sequence", sequence_without_still_image(),
         "AVIF image sequences (animations) are not supported"},
    };
    for (const auto& c : cases) {
        const fs::path path = folder / "bad.heic";
        write_file(path, c.bytes);
        const std::string decode_error = testing::message_of([&] { decode_file(path); });
        EXPECT_NE(decode_error.find(c.reason), std::string::npos) << c.name << ": " << decode_error;
        // Refused when opened, with the same message.
        EXPECT_EQ(testing::message_of([&] { open_source(path); }), decode_error) << c.name;
    }
}

// libheif gives the header's size from "ispe" but decodes the coded image: where the two
// differ the decode refuses the file, so no decode gives another size than its header.
TEST(HeifHeader, DecodeToAnotherSizeThanTheHeaderIsRefused) {
    ScratchFolder folder;
    for (const char* fixture : {"plain.heic", "rotated.heic", "plain.avif"}) {
        const fs::path path = folder / fixture;
        write_file(path, two_rows_short(fixture));
        const auto source = open_source(path);
        const Image expected = decode_file(decoder_fixture(fixture));
        EXPECT_EQ(source->width(), expected.width) << fixture;
        EXPECT_EQ(source->height(), expected.height - 2) << fixture;
        try {
            source->start(source->width(), source->height(), false);
            ADD_FAILURE() << fixture << " was decoded";
        } catch (const Error& error) {
            EXPECT_TRUE(std::string_view(error.what())
                            .ends_with(". HEIF image size differs from its header"))
                << error.what();
        }
    }
}

}  // namespace
}  // namespace pixmerle
