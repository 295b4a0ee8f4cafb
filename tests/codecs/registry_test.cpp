#include "codecs/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "codecs/decoder_fixtures.h"

namespace pixmerle {
namespace {

TEST(Registry, HasOneCodecPerFormatInTheFileTypeTablesOrder) {
    std::vector<ImageFormat> table_formats;
    for (const FileType& type : kFileTypes)
        if (std::ranges::find(table_formats, type.format) == table_formats.end())
            table_formats.push_back(type.format);

    std::vector<ImageFormat> codec_formats;
    for (const Codec* codec : all_codecs()) {
        codec_formats.push_back(codec->format);
        EXPECT_FALSE(codec->name.empty());
        EXPECT_FALSE(codec->mime_types.empty()) << codec->name;
    }
    EXPECT_EQ(codec_formats, table_formats);
    for (const ImageFormat format : table_formats)
        EXPECT_EQ(codec_for(format).format, format) << codec_for(format).name;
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
        head.resize(std::min(head.size(), kHeadBytes));
        for (const Codec* codec : all_codecs())
            EXPECT_EQ(codec->recognises(head), codec->format == c.format)
                << c.fixture << " by " << codec->name;
        EXPECT_EQ(codec_recognising(head), &codec_for(c.format)) << c.fixture;
        covered.insert(c.format);
    }
    EXPECT_EQ(covered.size(), all_codecs().size()) << "a codec has no file here";
}

}  // namespace
}  // namespace pixmerle
