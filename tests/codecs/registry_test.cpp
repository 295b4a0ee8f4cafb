/*
 * Tests the codec registry. It checks that all_codecs holds one codec per format, that codec_for,
 * output_extension and the extension lists agree, and that all extensions together follow the open
 * dialog's order. It also checks how extension texts and file names map to formats, and that each
 * codec, given a file's first kHeadBytes, claims its own format's files and no others.
 */
#include "codecs/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "codecs/decoder_fixtures.h"

namespace pixmerle {
namespace {

// The file types derived from the records: the open dialog's order of extensions, the
// first of each codec's the extension its converted outputs take.
TEST(Registry, HasOneCodecPerFormatAndItsExtensionsInTheOpenDialogsOrder) {
    std::vector<std::string_view> extensions;
    std::set<ImageFormat> formats;
    for (const Codec* codec : all_codecs()) {
        // insert gives false for a format already seen, so a second codec for one format fails
        // here.
        EXPECT_TRUE(formats.insert(codec->format).second) << codec->name;
        EXPECT_EQ(&codec_for(codec->format), codec);
        EXPECT_FALSE(codec->name.empty());
        EXPECT_FALSE(codec->mime_types.empty()) << codec->name;
        ASSERT_FALSE(codec->extensions.empty()) << codec->name;
        // A converted output takes the first listed extension, for example "jpg" for JPEG.
        EXPECT_EQ(output_extension(codec->format), codec->extensions.front());
        extensions.insert(extensions.end(), codec->extensions.begin(), codec->extensions.end());
    }
    const std::vector<std::string_view> open_dialog_order = {
        "jpg", "jpeg", "png", "bmp", "gif", "webp", "heic", "heif", "avif", "avifs", "tif", "tiff"};
    // The codecs' lists, joined in all_codecs order, must give exactly this sequence.
    EXPECT_EQ(extensions, open_dialog_order);
}

TEST(Registry, ExtensionTextsNameTheirFormats) {
    struct Case {
        const char* text;
        std::optional<ImageFormat> format;
    };
    const Case cases[] = {
        {"jpg", ImageFormat::Jpeg},  {"JPEG", ImageFormat::Jpeg}, {"png", ImageFormat::Png},
        {"bmp", ImageFormat::Bmp},   {"gif", ImageFormat::Gif},   {"webp", ImageFormat::Webp},
        {"TIF", ImageFormat::Tiff},  {"tiff", ImageFormat::Tiff}, {"heic", ImageFormat::Heic},
        {"heif", ImageFormat::Heic}, {"avif", ImageFormat::Avif}, {"jxl", std::nullopt},
        {"", std::nullopt},          {".png", std::nullopt},
    };
    // Matching ignores case; an empty text or one with a leading dot names no format.
    for (const Case& c : cases) EXPECT_EQ(format_for_extension(c.text), c.format) << c.text;
}

TEST(Registry, FileNamesAreTypedByTheirLastExtensionWhateverItsCase) {
    EXPECT_EQ(format_for_file_name("a/IMG_0001.JPEG"), ImageFormat::Jpeg);
    EXPECT_EQ(format_for_file_name("photo.tar.Tif"), ImageFormat::Tiff);
    // Only the text after the last dot counts, so ".png" is PNG, a name with no dot has no format,
    // and "photo.png.txt" is judged by "txt".
    EXPECT_EQ(format_for_file_name(".png"), ImageFormat::Png);
    EXPECT_EQ(format_for_file_name("png"), std::nullopt);
    EXPECT_EQ(format_for_file_name("photo.png.txt"), std::nullopt);
}

// Each codec knows its own files by their first bytes, and no other codec claims them.
TEST(Registry, EachFileIsRecognisedByItsOwnCodecOnly) {
    const struct {
        const char* fixture;
        ImageFormat format;
    } cases[] = {
        {"base420.jpg", ImageFormat::Jpeg},  {"rgb8.png", ImageFormat::Png},
        {"png_named.jpg", ImageFormat::Png},  // by its content
        {"rgb24.bmp", ImageFormat::Bmp},     {"plain.gif", ImageFormat::Gif},
        {"lossy.webp", ImageFormat::Webp},   {"lossless.webp", ImageFormat::Webp},
        {"plain.heic", ImageFormat::Heic},   {"plain.avif", ImageFormat::Avif},
        {"rgb8_lzw.tif", ImageFormat::Tiff}, {"planar_be.tif", ImageFormat::Tiff},
    };
    std::set<ImageFormat> covered;
    for (const auto& c : cases) {
        std::vector<std::uint8_t> head = testing::fixture_bytes(c.fixture);
        // Cut to kHeadBytes, so each codec must recognise its files from no more than that head.
        head.resize(std::min(head.size(), kHeadBytes));
        for (const Codec* codec : all_codecs())
            EXPECT_EQ(codec->recognises(head), codec->format == c.format)
                << c.fixture << " by " << codec->name;
        // A PNG named .jpg is still found by its content, not its name.
        EXPECT_EQ(codec_recognising(head), &codec_for(c.format)) << c.fixture;
        covered.insert(c.format);
    }
    // Every codec must have at least one fixture among the cases.
    EXPECT_EQ(covered.size(), all_codecs().size()) << "a codec has no file here";
}

}  // namespace
}  // namespace pixmerle
