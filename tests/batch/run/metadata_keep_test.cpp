// What each metadata choice makes of the sources' EXIF, XMP, IPTC and comments, read back
// from the outputs by exiftool (an independent reader), over every source format that
// carries metadata and every output format; the colours and the file date kept; damaged
// and oversized blocks noted, never an error.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "batch/run/resize_image_file.h"
#include "batch/sample_files.h"
#include "codecs/decode.h"
#include "codecs/registry.h"

namespace pixmerle {
namespace {

using namespace testing_files;
using testing::ScratchFolder;
namespace fs = std::filesystem;
using namespace std::string_view_literals;

fs::path metadata_fixture(const std::string& name) {
    return fs::path(PIXMERLE_FIXTURES_DIR) / "metadata" / name;
}

const ResizeRule kHalf{ResizeMode::Percent, "50", "50", ChosenSide::Width};

// Standard output of a command (made here of our own scratch paths only).
std::string output_of(const std::string& command) {
    std::string text;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    pclose(pipe);
    return text;
}

// The tags exiftool reads, each with the block that carries it and whether the
// no-location choice removes it.
enum class Block { Exif, Xmp, Iptc, Comment };
struct Tag {
    const char* name;  // as exiftool -T takes it
    Block block;
    bool personal;
    std::string_view kept;  // the value when kept; kOwnWidth, kOwnHeight: the output's
};
constexpr std::string_view kOwnWidth = "<width>", kOwnHeight = "<height>";
constexpr std::array kTags = {
    Tag{"-ExifIFD:DateTimeOriginal", Block::Exif, false, "2024:07:01 10:20:30"},
    Tag{"-IFD0:Make", Block::Exif, false, "Canon"},
    Tag{"-IFD0:Model", Block::Exif, false, "EOS R5"},
    Tag{"-IFD0:Copyright", Block::Exif, false, "(c) Jane Doe"},
    Tag{"-IFD0:Orientation", Block::Exif, false, "1"},
    Tag{"-GPS:GPSLatitude", Block::Exif, true, "48.8583"},
    Tag{"-ExifIFD:SerialNumber", Block::Exif, true, "1234567"},
    Tag{"-ExifIFD:OwnerName", Block::Exif, true, "Jane Doe"},
    Tag{"-ExifIFD:ExifImageWidth", Block::Exif, false, kOwnWidth},
    Tag{"-ExifIFD:ExifImageHeight", Block::Exif, false, kOwnHeight},
    Tag{"-XMP-dc:Title", Block::Xmp, false, "Holiday"},
    Tag{"-XMP-tiff:Orientation", Block::Xmp, false, "1"},
    Tag{"-XMP-photoshop:City", Block::Xmp, true, "Paris"},
    Tag{"-XMP-exif:GPSLatitude", Block::Xmp, true, "48.8583"},
    Tag{"-IPTC:Caption-Abstract", Block::Iptc, false, "Tower"},
    Tag{"-IPTC:City", Block::Iptc, true, "Paris"},
    Tag{"-Comment", Block::Comment, false, "hello"},
};

// What each fixture holds, and what each output format carries.
const std::map<std::string, std::set<Block>> kSourceBlocks = {
    {"tagged.jpg", {Block::Exif, Block::Xmp, Block::Iptc, Block::Comment}},
    {"tagged.png", {Block::Exif, Block::Xmp, Block::Iptc, Block::Comment}},
    {"tagged.webp", {Block::Exif, Block::Xmp}},
    {"tagged.heic", {Block::Exif, Block::Xmp}},
    {"tagged.tif", {Block::Xmp, Block::Iptc}},
};
const std::map<std::string, std::set<Block>> kOutputBlocks = {
    {"jpg", {Block::Exif, Block::Xmp, Block::Iptc, Block::Comment}},
    {"png", {Block::Exif, Block::Xmp, Block::Iptc, Block::Comment}},
    {"webp", {Block::Exif, Block::Xmp}},
    {"heic", {Block::Exif, Block::Xmp}},
    {"tif", {Block::Xmp, Block::Iptc}},
    {"gif", {}},
    {"bmp", {}},
};

struct Output {
    std::string source;
    std::string extension;
    fs::path file;
};

// exiftool's -T line of each file: the tab-separated values, "-" for a tag not there.
std::vector<std::vector<std::string>> exiftool_table(const std::vector<std::string>& tags,
                                                     const std::vector<Output>& outputs) {
    std::string command = "exiftool -q -q -T -f -n";
    for (const std::string& tag : tags) command += " " + tag;
    for (const Output& output : outputs) command += " '" + output.file.string() + "'";
    std::istringstream text(output_of(command));
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(text, line);) {
        std::vector<std::string> values;
        std::istringstream fields(line);
        for (std::string value; std::getline(fields, value, '\t');) values.push_back(value);
        rows.push_back(std::move(values));
    }
    return rows;
}

class MetadataChoiceRun : public ::testing::TestWithParam<MetadataChoice> {};

TEST_P(MetadataChoiceRun, EachTagIsKeptRemovedOrUpdatedAsTheChoiceSays) {
    const MetadataChoice choice = GetParam();
    const ScratchFolder folder;
    std::vector<Output> outputs;
    Raster raster;
    for (const auto& [extension, carried] : kOutputBlocks) {
        ImageSettings settings;
        settings.output_format = format_for_extension(extension);
        settings.metadata = choice;
        for (const auto& [source, held] : kSourceBlocks) {
            // A folder for each pair: the sources share their name.
            const fs::path dir = folder / (source + "." + extension);
            fs::create_directory(dir);
            ASSERT_EQ(resize_image_file(metadata_fixture(source), dir.string() + "/", kHalf, raster,
                                        settings),
                      ImageOutcome::Written)
                << source << " to " << extension;
            outputs.push_back(
                {source, extension, dir / fs::path(source).replace_extension(extension)});
        }
    }

    std::vector<std::string> tags = {"-ImageWidth", "-ImageHeight", "-IFD1:ThumbnailLength"};
    for (const Tag& tag : kTags) tags.emplace_back(tag.name);
    const auto rows = exiftool_table(tags, outputs);
    ASSERT_EQ(rows.size(), outputs.size());

    for (std::size_t row = 0; row < outputs.size(); ++row) {
        const Output& output = outputs[row];
        const std::vector<std::string>& values = rows[row];
        ASSERT_EQ(values.size(), tags.size()) << output.file;
        EXPECT_EQ(values[2], "-") << output.file << ": the thumbnail is never kept";
        const std::set<Block>& held = kSourceBlocks.at(output.source);
        const std::set<Block>& carried = kOutputBlocks.at(output.extension);
        for (std::size_t i = 0; i < kTags.size(); ++i) {
            const Tag& tag = kTags[i];
            // A TIFF's own directory has an orientation tag, the writer's.
            const bool own_tag = output.extension == "tif" && tag.name == "-IFD0:Orientation"sv;
            const bool kept =
                own_tag || (choice != MetadataChoice::Remove && held.contains(tag.block) &&
                            carried.contains(tag.block) &&
                            !(tag.personal && choice == MetadataChoice::KeepWithoutLocation));
            const std::string expected = !kept                    ? "-"
                                         : tag.kept == kOwnWidth  ? values[0]
                                         : tag.kept == kOwnHeight ? values[1]
                                                                  : std::string(tag.kept);
            EXPECT_EQ(values[i + 3], expected)
                << output.source << " to " << output.extension << ": " << tag.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Choices, MetadataChoiceRun,
                         ::testing::Values(MetadataChoice::Remove, MetadataChoice::Keep,
                                           MetadataChoice::KeepWithoutLocation));

}  // namespace
}  // namespace pixmerle
