#include "codecs/heif/heif_boxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codecs/decoder_fixtures.h"

namespace pixmerle {
namespace {

// An "ftyp" box of `major` and `compatible` (four letters each, run together).
std::vector<std::uint8_t> ftyp(const std::string& major, const std::string& compatible) {
    const std::string box =
        std::string(4, '\0') + "ftyp" + major + std::string(4, '\0') + compatible;
    std::vector<std::uint8_t> bytes(box.begin(), box.end());
    bytes[3] = static_cast<std::uint8_t>(bytes.size());
    return bytes;
}

TEST(HeifBrands, TellHeifAndItsCodingFromTheMajorAndCompatibleBrands) {
    struct Case {
        const char* major;
        const char* compatible;
        std::optional<ImageFormat> format;
        bool sequence;
    };
    const Case cases[] = {
        {"heic", "mif1heic", ImageFormat::Heic, false},
        {"mif1", "heichevc", ImageFormat::Heic, true},   // what some phones write
        {"mif1", "miafMiHE", ImageFormat::Heic, false},  // generic: libheif tells the coding
        {"heix", "", ImageFormat::Heic, false},
        {"avif", "mif1miafheic", ImageFormat::Avif, false},  // the major brand decides
        {"mif1", "avifmiaf", ImageFormat::Avif, false},
        {"avis", "avifmsf1", ImageFormat::Avif, true},
        {"msf1", "iso8avis", ImageFormat::Avif, true},
        {"isom", "iso2mp41", std::nullopt, false},  // an MP4 video
        {"qt  ", "", std::nullopt, false},
    };
    for (const Case& c : cases) {
        const auto brands = heif_brands(ftyp(c.major, c.compatible));
        ASSERT_EQ(brands.has_value(), c.format.has_value()) << c.major << " " << c.compatible;
        if (!brands) continue;
        EXPECT_EQ(brands->format, *c.format) << c.major << " " << c.compatible;
        EXPECT_EQ(brands->sequence, c.sequence) << c.major << " " << c.compatible;
    }
}

TEST(HeifBrands, NeedTheMajorBrandOfAnFtypBox) {
    auto bytes = ftyp("mif1", "avif");
    EXPECT_FALSE(heif_brands(std::span(bytes).first(11)));
    EXPECT_EQ(heif_brands(std::span(bytes).first(12))->format, ImageFormat::Heic);
    EXPECT_EQ(heif_brands(bytes)->format, ImageFormat::Avif);
    // Compatible brands only as far as the box reaches.
    bytes[3] = 16;
    EXPECT_EQ(heif_brands(bytes)->format, ImageFormat::Heic);
    bytes[7] = 'x';
    EXPECT_FALSE(heif_brands(bytes));
}

std::vector<DeclaredSize> sizes_in(const std::vector<std::uint8_t>& bytes) {
    return declared_image_sizes(read_at_bytes(bytes), bytes.size());
}

// plain.heic's primary image is a grid shown as 37 x 23 of one 64 x 64 tile; both items
// have their "ispe" (the tile's first).
TEST(HeifBoxes, DeclaredSizesAreEveryIspeOfTheMetaBox) {
    const auto sizes = sizes_in(testing::fixture_bytes("plain.heic"));
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0].width, 64u);
    EXPECT_EQ(sizes[0].height, 64u);
    EXPECT_EQ(sizes[1].width, 37u);
    EXPECT_EQ(sizes[1].height, 23u);
}

TEST(HeifBoxes, DamagedBoxesEndTheWalkWithoutAnError) {
    auto bytes = testing::fixture_bytes("plain.heic");
    const std::size_t whole = sizes_in(bytes).size();
    for (std::size_t cut = 0; cut < 600; cut += 7) {
        const std::vector<std::uint8_t> head(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        EXPECT_LE(sizes_in(head).size(), whole) << cut;
    }
    bytes[29] = 0xFF;  // the meta box now claims to run past the end
    EXPECT_TRUE(sizes_in(bytes).empty());
}

}  // namespace
}  // namespace pixmerle
