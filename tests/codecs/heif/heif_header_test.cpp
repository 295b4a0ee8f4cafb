#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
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
        {"an image sequence without still image or tracks", sequence_without_still_image(),
         "AVIF data holds no complete image"},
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

std::uint32_t get_be(const std::uint8_t* at, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | at[i];
    return value;
}

// `fixture` with each item's "ispe" moved first or last among the properties it lists in
// "ipma", the others kept in their order: the same image, which no encoder writes with
// its transforms before the stored size. The fixtures' "ipco" and "ipma" come first in
// the file.
std::vector<std::uint8_t> with_stored_size(const char* fixture, bool first) {
    std::vector<std::uint8_t> bytes = fixture_bytes(fixture);
    const auto box = [&](std::string_view type) {
        const auto at = std::search(bytes.begin(), bytes.end(), type.begin(), type.end());
        EXPECT_NE(at, bytes.end()) << fixture << " " << type;
        return &*at - 4;  // at the box's size
    };
    // The index of "ispe" among the children of "ipco", from 1.
    const std::uint8_t* ipco = box("ipco");
    std::uint32_t ispe_index = 0;
    for (std::uint32_t at = 8, index = 1; at < get_be(ipco, 4); ++index) {
        if (std::string_view(reinterpret_cast<const char*>(ipco + at + 4), 4) == "ispe")
            ispe_index = index;
        at += get_be(ipco + at, 4);
    }
    EXPECT_NE(ispe_index, 0u) << fixture;
    std::uint8_t* ipma = box("ipma");
    const bool wide_items = ipma[8] != 0;
    const int index_bytes = (ipma[11] & 1) != 0 ? 2 : 1;
    const std::uint32_t entries = get_be(ipma + 12, 4);
    std::uint8_t* at = ipma + 16;
    for (std::uint32_t e = 0; e < entries; ++e) {
        at += wide_items ? 4 : 2;
        const int count = *at++;
        std::vector<std::vector<std::uint8_t>> listed;
        for (int a = 0; a < count; ++a, at += index_bytes)
            listed.emplace_back(at, at + index_bytes);
        const auto is_ispe = [&](const std::vector<std::uint8_t>& association) {
            return (get_be(association.data(), index_bytes) & (index_bytes == 2 ? 0x7fff : 0x7f)) ==
                   ispe_index;
        };
        if (first)
            std::stable_partition(listed.begin(), listed.end(), is_ispe);
        else
            std::stable_partition(listed.begin(), listed.end(), std::not_fn(is_ispe));
        std::uint8_t* out = at - count * index_bytes;
        for (const auto& association : listed)
            out = std::copy(association.begin(), association.end(), out);
    }
    return bytes;
}

// libheif 1.15 leaves a turn or crop listed before the stored size out of the size it
// reports, and applies it when it decodes: wherever "ispe" stands, the header gives the
// size the image decodes to, and the pixels are the fixture's (heif-convert's, which reads
// the reordered files the same). (rotated.heic, from libheif's encoder, lists its turn
// before a size already turned: the fixture table reads it as it is.)
TEST(HeifHeader, TransformsListedBeforeTheStoredSizeCount) {
    ScratchFolder folder;
    for (const char* fixture : {"turned90.avif", "turned270.avif", "mirrored_turned.avif",
                                "cropped.avif", "cropped_turned.avif", "mirrored.avif"}) {
        const Image expected = decode_file(decoder_fixture(fixture));
        for (const bool first : {true, false}) {
            SCOPED_TRACE(std::string(fixture) + (first ? ": ispe first" : ": ispe last"));
            const fs::path path = folder / fixture;
            write_file(path, with_stored_size(fixture, first));
            const auto source = open_source(path);
            EXPECT_EQ(source->width(), expected.width);
            EXPECT_EQ(source->height(), expected.height);
            const Image image = decode_file(path);
            ASSERT_EQ(image.width, expected.width);
            ASSERT_EQ(image.height, expected.height);
            EXPECT_TRUE(image.bgra == expected.bgra);
        }
    }
}

// libheif gives the header's size from "ispe" but decodes the coded image: where the two
// differ the decode refuses the file, so no decode gives another size than its header.
// A file whose turn is listed before its size is decoded at open to learn which size it
// means (TransformsListedBeforeTheStoredSizeCount), and refused there.
TEST(HeifHeader, DecodeToAnotherSizeThanTheHeaderIsRefused) {
    ScratchFolder folder;
    const struct {
        const char* fixture;
        bool refused_at_open;
    } cases[] = {{"plain.heic", false}, {"plain.avif", false}, {"rotated.heic", true}};
    for (const auto& c : cases) {
        const fs::path path = folder / c.fixture;
        write_file(path, two_rows_short(c.fixture));
        const std::string refusal = ". HEIF image size differs from its header";
        if (c.refused_at_open) {
            EXPECT_TRUE(testing::message_of([&] { open_source(path); }).ends_with(refusal))
                << c.fixture;
            continue;
        }
        const auto source = open_source(path);
        const Image expected = decode_file(decoder_fixture(c.fixture));
        EXPECT_EQ(source->width(), expected.width) << c.fixture;
        EXPECT_EQ(source->height(), expected.height - 2) << c.fixture;
        EXPECT_TRUE(testing::message_of([&] {
                        source->start(source->width(), source->height(), false);
                    }).ends_with(refusal))
            << c.fixture;
    }
}

}  // namespace
}  // namespace pixmerle
