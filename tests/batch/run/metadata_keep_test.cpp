// What each metadata choice makes of the sources' EXIF, XMP, IPTC and comments, read back
// from the outputs by exiftool (an independent reader), over every source format that
// carries metadata and every output format; the colours and the file date kept; damaged
// and oversized blocks noted, never an error.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "batch/run/batch_run.h"
#include "batch/run/image_pipeline.h"
#include "batch/run/output_path.h"
#include "batch/sample_files.h"
#include "codecs/metadata/metadata_edit.h"
#include "codecs/open_source.h"
#include "codecs/output_file.h"
#include "codecs/registry.h"
#include "codecs/writer_threads.h"
#include "support/jpeg_segments.h"

namespace pixmerle {
namespace {

using namespace testing_files;
using testing::ScratchFolder;
namespace fs = std::filesystem;
using namespace std::string_view_literals;

fs::path metadata_fixture(const std::string& name) {
    return fs::path(PIXMERLE_FIXTURES_DIR) / "metadata" / name;
}

// Half of each side, used by every test here that does not need another size.
const ResizeRule kHalf{ResizeMode::Percent, "50", "50", ChosenSide::Width};

// Standard output of a command (made here of our own scratch paths only).
std::string output_of(const std::string& command) {
    std::string text;
    std::FILE* pipe = popen(command.c_str(), "r");
    // Returns the empty text when popen fails, which makes the callers' row-count assertions fail.
    // The exit status that pclose gives is not looked at.
    if (pipe == nullptr) return text;
    char buffer[4096];
    // Reads in 4096-byte pieces until fread gives 0, which happens at the end of the output or on
    // a read error.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    pclose(pipe);
    return text;
}

// The tags exiftool reads, each with the block that carries it and whether the
// no-location choice removes it.
enum class Block { Exif, Xmp, Iptc, Comment };
// kept is either the literal value exiftool prints with -n, or one of the two markers below, which
// stand for the output's own dimensions read from the same row.
struct Tag {
    const char* name;  // as exiftool -T takes it
    Block block;
    bool personal;
    std::string_view kept;  // the value when kept; kOwnWidth, kOwnHeight: the output's
};
constexpr std::string_view kOwnWidth = "<width>", kOwnHeight = "<height>";
// The order matters: column i + 3 of each exiftool row holds kTags[i], after ImageWidth,
// ImageHeight and the thumbnail length. personal marks what KeepWithoutLocation removes. With -n,
// orientation prints as 1 and the GPS latitude as a decimal.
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
    {"tagged.tif", {Block::Exif, Block::Xmp, Block::Iptc}},
};
// The keys are extensions handed to format_for_extension. GIF and BMP carry no block, so every tag
// read from them is expected as "-". A std::map iterates its keys in sorted order, which fixes the
// order of the outputs and so of the rows.
const std::map<std::string, std::set<Block>> kOutputBlocks = {
    {"jpg", {Block::Exif, Block::Xmp, Block::Iptc, Block::Comment}},
    {"png", {Block::Exif, Block::Xmp, Block::Iptc, Block::Comment}},
    {"webp", {Block::Exif, Block::Xmp}},
    {"heic", {Block::Exif, Block::Xmp}},
    {"tif", {Block::Exif, Block::Xmp, Block::Iptc}},
    {"gif", {}},
    {"bmp", {}},
};

// One file to read back: the fixture it came from and its extension, which together pick the
// expected blocks, and the place it was written.
struct Output {
    std::string source;
    std::string extension;
    fs::path file;
};

// exiftool's -T line of each file: the tab-separated values, "-" for a tag not there.
std::vector<std::vector<std::string>> exiftool_table(const std::vector<std::string>& tags,
                                                     const std::vector<Output>& outputs) {
    // -T prints one tab-separated line per file in the order given. -f prints "-" for a missing
    // tag instead of leaving it out, -n gives raw numbers rather than printed forms, and the
    // doubled -q hides warnings too.
    std::string command = "exiftool -q -q -T -f -n";
    for (const std::string& tag : tags) command += " " + tag;
    // Each path is wrapped in single quotes for the shell. The paths are scratch paths made by
    // these tests.
    for (const Output& output : outputs) command += " '" + output.file.string() + "'";
    std::istringstream text(output_of(command));
    std::vector<std::vector<std::string>> rows;
    // std::getline drops a trailing empty field, so a short row is caught by the size assertions
    // in the callers.
    for (std::string line; std::getline(text, line);) {
        std::vector<std::string> values;
        std::istringstream fields(line);
        for (std::string value; std::getline(fields, value, '\t');) values.push_back(value);
        rows.push_back(std::move(values));
    }
    return rows;
}

// Runs the whole check once for each metadata choice listed at INSTANTIATE_TEST_SUITE_P.
class MetadataChoiceRun : public ::testing::TestWithParam<MetadataChoice> {};

TEST_P(MetadataChoiceRun, EachTagIsKeptRemovedOrUpdatedAsTheChoiceSays) {
    const MetadataChoice choice = GetParam();
    const ScratchFolder folder;
    std::vector<Output> outputs;
    Raster raster;
    // Every output format meets every source: 7 x 5 = 35 files for each choice, written with one
    // raster that is reused.
    for (const auto& [extension, carried] : kOutputBlocks) {
        ImageSettings settings;
        settings.output_format = format_for_extension(extension);
        settings.metadata = choice;
        for (const auto& [source, held] : kSourceBlocks) {
            // A folder for each pair: the sources share their name.
            const fs::path dir = folder / (source + "." + extension);
            fs::create_directory(dir);
            // Written is required for every pair, including those whose output format carries no
            // block at all.
            ASSERT_EQ(resize_image_file(metadata_fixture(source), dir.string() + "/", kHalf, raster,
                                        settings),
                      ImageOutcome::Written)
                << source << " to " << extension;
            // The output keeps the source's stem with the chosen extension. For example,
            // tagged.heic to jpg gives tagged.jpg in the folder tagged.heic.jpg.
            outputs.push_back(
                {source, extension, dir / fs::path(source).replace_extension(extension)});
        }
    }

    // The first three columns are fixed: the output's own width and height, which the <width> and
    // <height> markers resolve to, and the EXIF thumbnail length, which must always be missing.
    std::vector<std::string> tags = {"-ImageWidth", "-ImageHeight", "-IFD1:ThumbnailLength"};
    for (const Tag& tag : kTags) tags.emplace_back(tag.name);
    const auto rows = exiftool_table(tags, outputs);
    // There is one row per file. A shorter table means exiftool did not run or did not read every
    // output.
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
            // A tag is expected only if all four hold: the choice keeps metadata, the source holds
            // its block, the output can carry it, and it is not personal under
            // KeepWithoutLocation. For example, tagged.webp to tif under KeepWithoutLocation keeps
            // the EXIF make but not the GPS latitude, and has no IPTC caption because the WebP
            // source holds no IPTC.
            const bool kept =
                own_tag || (choice != MetadataChoice::Remove && held.contains(tag.block) &&
                            carried.contains(tag.block) &&
                            !(tag.personal && choice == MetadataChoice::KeepWithoutLocation));
            // Kept values are checked as exact text. The dimension markers are replaced by this
            // row's own width and height columns, so ExifImageWidth must follow the resized image.
            const std::string expected = !kept                    ? "-"
                                         : tag.kept == kOwnWidth  ? values[0]
                                         : tag.kept == kOwnHeight ? values[1]
                                                                  : std::string(tag.kept);
            EXPECT_EQ(values[i + 3], expected)
                << output.source << " to " << output.extension << ": " << tag.name;
        }
    }
}

// Remove, Keep and KeepWithoutLocation each run the full table above.
INSTANTIATE_TEST_SUITE_P(Choices, MetadataChoiceRun,
                         ::testing::Values(MetadataChoice::Remove, MetadataChoice::Keep,
                                           MetadataChoice::KeepWithoutLocation));

// A TIFF source's EXIF goes to another format without the tags that describe the TIFF's
// own pixels and pages (exiftool reads what the JPEG carries); a TIFF output has its own.
TEST(TiffSourceExif, LeavesTheTiffsOwnImageTagsBehind) {
    // Keeps all metadata and writes the TIFF fixture once as JPEG and once as TIFF, each in its
    // own folder. The loop order puts the JPEG in row 0.
    const ScratchFolder folder;
    ImageSettings settings;
    settings.metadata = MetadataChoice::Keep;
    std::vector<Output> outputs;
    Raster raster;
    for (const char* extension : {"jpg", "tif"}) {
        settings.output_format = format_for_extension(extension);
        const fs::path dir = folder / extension;
        fs::create_directory(dir);
        ASSERT_EQ(resize_image_file(metadata_fixture("tagged.tif"), dir.string() + "/", kHalf,
                                    raster, settings),
                  ImageOutcome::Written);
        outputs.push_back({"tagged.tif", extension, dir / (std::string("tagged.") + extension)});
    }
    // Make belongs to the EXIF the source carries. The other six are tags of the image's own
    // structure, which a JPEG output must not receive and a TIFF output writes for itself.
    const auto rows = exiftool_table(
        {"-IFD0:Make", "-IFD0:BitsPerSample", "-IFD0:StripOffsets", "-IFD0:Compression",
         "-IFD0:PageNumber", "-IFD0:WhitePoint", "-IFD0:ImageWidth"},
        outputs);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Canon", "-", "-", "-", "-", "-", "-"}));
    EXPECT_EQ(rows[1][0], "Canon");
    EXPECT_EQ(rows[1][1], "8 8 8");  // the output's own, written by libtiff
    EXPECT_EQ(rows[1][5], "-");      // the source's colours are not the output's
    EXPECT_EQ(rows[1][6], "12");     // 24 x 32 shown, halved
}

// The outcome of one image, and the notes draw_and_write collects about blocks left out.
struct KeptRun {
    ImageOutcome outcome;
    std::vector<std::string> notes;
};

KeptRun run_one(const fs::path& source, const fs::path& output, const ImageSettings& settings) {
    // Goes through prepare_image and draw_and_write so that the notes vector can be passed in.
    // Every call uses kHalf and a fresh raster.
    Raster raster;
    KeptRun run;
    run.outcome = draw_and_write(prepare_image(source, output, kHalf, settings), raster,
                                 ImageWork::unwatched(), &run.notes);
    return run;
}

// The lengths are given because each identifier ends in NUL bytes, which a constructor taking a
// plain literal would stop at.
const std::string kExifId("Exif\0\0", 6);
const std::string kPhotoshopId("Photoshop 3.0\0", 14);
const std::string kXmpId("http://ns.adobe.com/xap/1.0/\0", 29);
// A little-endian TIFF header whose first directory is at `offset`.
std::string tiff_header(std::uint32_t offset) {
    // "II" marks little-endian byte order, and '*' followed by a NUL byte is 42, the TIFF magic
    // number. The offset follows least significant byte first, so 8 gives 08 00 00 00.
    std::string header = "II*";
    header += '\0';
    for (int i = 0; i < 4; ++i) header += static_cast<char>(offset >> (8 * i));
    return header;
}
// One 12-byte directory entry, little-endian.
std::string entry(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
    // Tag and type take two bytes each, count and value four bytes each, all least significant
    // byte first: 12 bytes in all.
    std::string bytes;
    for (const std::uint32_t part : {std::uint32_t{tag}, std::uint32_t{type}})
        bytes += {static_cast<char>(part), static_cast<char>(part >> 8)};
    for (const std::uint32_t part : {count, value})
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>(part >> (8 * i));
    return bytes;
}
// A two-byte little-endian entry count, the field a TIFF directory starts with.
std::string count16(std::uint16_t n) { return {static_cast<char>(n), static_cast<char>(n >> 8)}; }

TEST(DamagedMetadata, TheImageIsWrittenWithoutTheBlockAndTheBlockIsNamed) {
    const std::string comment = "kept";
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::string>> segments;
        const char* damaged;  // the note's block
    };
    // Each case is one segment, given as marker and payload and built from the identifiers and
    // helpers above. The cases are: a directory claiming 40 entries with only one 12-byte entry
    // after it, a first-directory offset far past the block's end, text that is no TIFF header,
    // unclosed XML, and an IPTC record whose stated length runs past the segment.
    const Case cases[] = {
        {"EXIF cut off in its first directory",
         {{0xE1, kExifId + tiff_header(8) + count16(40) + entry(0x010F, 2, 6, 0)}},
         "EXIF"},
        {"EXIF whose first directory lies beyond its end",
         {{0xE1, kExifId + tiff_header(0xFFFFFF00u)}},
         "EXIF"},
        {"EXIF that is no TIFF structure", {{0xE1, kExifId + "not a tiff header"}}, "EXIF"},
        {"XMP that is not XML", {{0xE1, kXmpId + "<x:xmpmeta><rdf:RDF <<<"}}, "XMP"},
        {"IPTC whose record runs past its end",
         {{0xED,
           kPhotoshopId + std::string("8BIM\x04\x04\0\0\0\0\0\x08\x1c\x02\x78\x7f\xff\0\0\0", 20)}},
         "IPTC"},
    };
    const ScratchFolder folder;
    ImageSettings settings;
    settings.metadata = MetadataChoice::Keep;
    int n = 0;
    for (const Case& c : cases) {
        std::vector<std::pair<int, std::string>> segments = c.segments;
        // A comment segment goes into every source, so the test can see that a sound block still
        // comes through beside the damaged one.
        segments.emplace_back(0xFE, comment);
        const fs::path source = folder / ("source" + std::to_string(n) + ".jpg");
        const fs::path output = folder / ("output" + std::to_string(n++) + ".jpg");
        // The segments are laid into a copy of an untagged JPEG, so the damaged block and the
        // comment are the only metadata the source has.
        write_text_file(source,
                        testing::jpeg_with_segments(
                            fs::path(PIXMERLE_FIXTURES_DIR) / "colour" / "untagged.jpg", segments));
        const KeptRun run = run_one(source, output, settings);
        ASSERT_EQ(run.outcome, ImageOutcome::Written) << c.what;
        // Exactly one note, naming the damaged block, and the image itself must still be written.
        EXPECT_EQ(run.notes,
                  std::vector<std::string>{std::string(c.damaged) + " left out: damaged"})
            << c.what;
        const Image written = decode_file(output);
        // The output holds no EXIF, XMP or IPTC at all, since the damaged block was the only one
        // of those in the source. Its comment is kept unchanged.
        EXPECT_TRUE(written.metadata.blocks.exif.empty()) << c.what;
        EXPECT_TRUE(written.metadata.blocks.xmp.empty()) << c.what;
        EXPECT_TRUE(written.metadata.blocks.iptc.empty()) << c.what;
        EXPECT_EQ(written.metadata.blocks.comments, std::vector<std::string>{comment}) << c.what;
    }
}

TEST(OversizedMetadata, ABlockTooLargeForTheOutputIsLeftOutAndNamed) {
    const ScratchFolder folder;
    const fs::path source = folder / "large_xmp.png";
    fs::copy_file(metadata_fixture("tagged.png"), source);
    // 70000 characters of description: more than a JPEG segment holds, nothing for PNG.
    output_of("exiftool -q -q -overwrite_original -XMP-dc:Description=" + std::string(70000, 'x') +
              " '" + source.string() + "'");
    ImageSettings settings;
    settings.metadata = MetadataChoice::Keep;
    for (const char* extension : {"jpg", "png"}) {
        settings.output_format = format_for_extension(extension);
        const fs::path output = folder / (std::string("out.") + extension);
        const KeptRun run = run_one(source, output, settings);
        ASSERT_EQ(run.outcome, ImageOutcome::Written) << extension;
        // An Output with an empty source and extension, since exiftool_table needs only the file.
        const auto rows = exiftool_table({"-XMP-dc:Title", "-IFD0:Make"}, {{"", "", output}});
        ASSERT_EQ(rows.size(), 1u);
        // Only the PNG output keeps the XMP title. In the JPEG output the whole XMP block is gone
        // while the EXIF make stays, and a single note says why.
        const bool fits = std::string(extension) == "png";
        EXPECT_EQ(rows[0], (std::vector<std::string>{fits ? "Holiday" : "-", "Canon"}))
            << extension;
        EXPECT_EQ(run.notes,
                  fits ? std::vector<std::string>{}
                       : std::vector<std::string>{"XMP left out: too large for a JPEG segment"})
            << extension;
    }
}

// Exiv2 fits EXIF into one JPEG segment by dropping its largest tags; each one dropped is
// named, whatever the source's format and whether its EXIF comes from the decoder or from
// the TIFF's whole-file read.
TEST(OversizedMetadata, AnExifTagDroppedForItsSizeIsNamed) {
    const ScratchFolder folder;
    ImageSettings settings;
    settings.metadata = MetadataChoice::Keep;
    for (const char* fixture : {"tagged.png", "tagged.tif"}) {
        const fs::path source = folder / (std::string("large_") + fixture);
        fs::copy_file(metadata_fixture(fixture), source);
        // A 70000-byte UserComment overfills one JPEG segment, whose length field holds at most
        // 65535 bytes.
        output_of("exiftool -q -q -overwrite_original -ExifIFD:UserComment=" +
                  std::string(70000, 'x') + " '" + source.string() + "'");
        for (const char* extension : {"jpg", "png"}) {
            settings.output_format = format_for_extension(extension);
            const fs::path output = folder / (std::string(fixture) + "." + extension);
            const KeptRun run = run_one(source, output, settings);
            ASSERT_EQ(run.outcome, ImageOutcome::Written) << fixture << " to " << extension;
            const auto rows =
                exiftool_table({"-ExifIFD:UserComment", "-IFD0:Make", "-ExifIFD:DateTimeOriginal"},
                               {{"", "", output}});
            ASSERT_EQ(rows.size(), 1u);
            // Both outputs, PNG included, lose only UserComment: Make and DateTimeOriginal are
            // still read back, and the note names the tag by its Exiv2 key.
            EXPECT_EQ(rows[0], (std::vector<std::string>{"-", "Canon", "2024:07:01 10:20:30"}))
                << fixture << " to " << extension;
            EXPECT_EQ(
                run.notes,
                std::vector<std::string>{"EXIF tags left out: too large: Exif.Photo.UserComment"})
                << fixture << " to " << extension;
        }
    }
}

// An XMP packet beyond the read bounds is left out unread and named, under either choice
// that keeps metadata; one just within them is kept, and the other blocks stay.
TEST(OversizedMetadata, AnXmpPacketBeyondTheReadBoundsIsLeftOutUnreadAndNamed) {
    // Builds a packet with `properties` attributes of the form b:pN="v" and a dc:format element of
    // `text` x characters, around the fixed xmpmeta, RDF and Description nodes.
    const auto packet = [](std::size_t properties, std::size_t text) {
        std::string attributes;
        for (std::size_t i = 0; i < properties; ++i)
            attributes += " b:p" + std::to_string(i) + "=\"v\"";
        return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
               "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
               "rdf:about=\"\" xmlns:b=\"http://example.com/b/\" xmlns:dc=\"http://purl.org/dc/"
               "elements/1.1/\"" +
               attributes + "><dc:format>" + std::string(text, 'x') +
               "</dc:format></rdf:Description></rdf:RDF></x:xmpmeta>";
    };
    struct Case {
        const char* what;
        std::string packet;
        std::string note;  // empty: the packet is kept
    };
    // The first two cases pass one bound, by one property or by the text length alone. The third
    // stays 20 under the property bound, enough for the 14 other nodes counted below.
    const Case cases[] = {
        {"too many properties", packet(kMaxXmpProperties + 1, 1),
         "XMP left out: more than 5000 properties (XML elements and attributes)"},
        {"too large", packet(1, kMaxXmpBytes), "XMP left out: larger than 1 MiB"},
        // Beside the properties, 14 nodes: x:xmpmeta, rdf:RDF, rdf:Description, dc:format
        // and five attributes, and exiftool's <?xpacket?> pair with three.
        {"just within", packet(kMaxXmpProperties - 20, 1), ""},
    };
    const ScratchFolder folder;
    int n = 0;
    for (const Case& c : cases) {
        const fs::path xmp = folder / "packet.xmp";
        write_text_file(xmp, c.packet);
        // n grows by two per case, once for each choice, so sources are numbered 0, 2 and 4 and
        // outputs 0 to 5, none repeated.
        const fs::path source = folder / ("source" + std::to_string(n) + ".png");
        fs::copy_file(metadata_fixture("tagged.png"), source);
        // exiftool replaces the fixture's XMP with the packet file. The assertion below checks
        // that the source now holds a packet at least that long, so the bound is met in the source
        // itself.
        output_of("exiftool -q -q -overwrite_original '-xmp<=" + xmp.string() + "' '" +
                  source.string() + "'");
        ASSERT_GE(decode_file(source).metadata.blocks.xmp.size(), c.packet.size()) << c.what;
        for (const MetadataChoice choice :
             {MetadataChoice::Keep, MetadataChoice::KeepWithoutLocation}) {
            ImageSettings settings;
            settings.metadata = choice;
            const fs::path output = folder / ("output" + std::to_string(n++) + ".png");
            const KeptRun run = run_one(source, output, settings);
            ASSERT_EQ(run.outcome, ImageOutcome::Written) << c.what;
            const Image written = decode_file(output);
            EXPECT_EQ(run.notes,
                      c.note.empty() ? std::vector<std::string>{} : std::vector{c.note})
                << c.what;
            // The XMP is missing exactly when a note is expected, while EXIF and IPTC stay in
            // every case.
            EXPECT_EQ(written.metadata.blocks.xmp.empty(), !c.note.empty()) << c.what;
            EXPECT_FALSE(written.metadata.blocks.exif.empty()) << c.what;
            EXPECT_FALSE(written.metadata.blocks.iptc.empty()) << c.what;
        }
    }
}

// A TIFF's EXIF is read from the whole file without its XMP packet, which is a block of
// its own: a damaged (or oversized) packet leaves only itself out.
TEST(DamagedMetadata, ATiffsDamagedXmpLeavesItsExifWhole) {
    // The damaged packet is the same unclosed XML used above, written into the TIFF fixture by
    // exiftool.
    const ScratchFolder folder;
    const fs::path xmp = folder / "damaged.xmp";
    write_text_file(xmp, "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF <<<");
    const fs::path source = folder / "source.tif";
    fs::copy_file(metadata_fixture("tagged.tif"), source);
    output_of("exiftool -q -q -overwrite_original '-xmp<=" + xmp.string() + "' '" +
              source.string() + "'");
    ImageSettings settings;
    settings.metadata = MetadataChoice::Keep;
    settings.output_format = format_for_extension("jpg");
    const fs::path output = folder / "output.jpg";
    const KeptRun run = run_one(source, output, settings);
    ASSERT_EQ(run.outcome, ImageOutcome::Written);
    // Only XMP is named. The EXIF, read from the TIFF file as a whole, still gives its make, and
    // the title, which lived in the XMP, is gone.
    EXPECT_EQ(run.notes, std::vector<std::string>{"XMP left out: damaged"});
    const auto rows = exiftool_table({"-IFD0:Make", "-XMP-dc:Title"}, {{"", "", output}});
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"Canon", "-"}}));
}

// The places of the IPTC core and extension schemas and every serial number go; the
// schemas' other properties stay.
TEST(PrivateMetadata, NoLocationRemovesEveryPlaceAndSerialNumber) {
    // personal marks the tags that KeepWithoutLocation must remove: the places and the serial
    // numbers. The genre and the lens model must stay.
    struct Tag {
        const char* name;
        const char* value;
        bool personal;
    };
    const Tag tags[] = {
        {"-XMP-iptcCore:Location", "Champ de Mars", true},
        {"-XMP-iptcCore:CountryCode", "FR", true},
        {"-XMP-iptcExt:LocationCreatedCity", "Paris", true},
        {"-XMP-iptcExt:LocationShownSublocation", "Tower", true},
        {"-XMP-aux:SerialNumber", "555", true},
        {"-XMP-aux:LensSerialNumber", "777", true},
        {"-ExifIFD:LensSerialNumber", "888", true},
        {"-IPTC:Sub-location", "Tower", true},
        {"-XMP-iptcCore:IntellectualGenre", "Travel", false},
        {"-ExifIFD:LensModel", "RF 24-105", false},
    };
    const ScratchFolder folder;
    const fs::path source = folder / "places.jpg";
    fs::copy_file(metadata_fixture("tagged.jpg"), source);
    // One exiftool call writes all ten tags, each quoted for the shell as name=value, into a copy
    // of the JPEG fixture.
    std::string command = "exiftool -q -q -overwrite_original";
    std::vector<std::string> names;
    for (const Tag& tag : tags) {
        command += std::string(" '") + tag.name + "=" + tag.value + "'";
        names.emplace_back(tag.name);
    }
    output_of(command + " '" + source.string() + "'");
    ImageSettings settings;
    for (const MetadataChoice choice :
         {MetadataChoice::Keep, MetadataChoice::KeepWithoutLocation}) {
        settings.metadata = choice;
        // Each choice writes to a file named after its enum value, so the two outputs do not
        // overwrite each other.
        const fs::path output = folder / (std::to_string(static_cast<int>(choice)) + ".jpg");
        ASSERT_EQ(run_one(source, output, settings).outcome, ImageOutcome::Written);
        const auto rows = exiftool_table(names, {{"", "", output}});
        ASSERT_EQ(rows.size(), 1u);
        ASSERT_EQ(rows[0].size(), std::size(tags));
        for (std::size_t i = 0; i < std::size(tags); ++i) {
            // Under Keep every tag comes back with its value. Under KeepWithoutLocation the
            // personal ones read as "-".
            const bool kept = !(tags[i].personal && choice == MetadataChoice::KeepWithoutLocation);
            EXPECT_EQ(rows[0][i], kept ? tags[i].value : "-")
                << tags[i].name << (kept ? " kept" : " removed");
        }
    }
}

TEST(KeptColours, TheSourceProfileIsEmbeddedAndThePixelsAreNotConverted) {
    const ScratchFolder folder;
    const fs::path source = fs::path(PIXMERLE_FIXTURES_DIR) / "colour" / "display_p3.png";
    // 100 % and the same format, so the decoded pixels can be compared with the source's byte for
    // byte.
    const ResizeRule same{ResizeMode::Percent, "100", "100", ChosenSide::Width};
    Raster raster;
    fs::create_directory(folder / "keep");
    fs::create_directory(folder / "plain");
    ImageSettings keep;
    keep.keep_colours = true;  // with the metadata removed: the colours still need it
    ASSERT_EQ(resize_image_file(source, (folder / "keep").string() + "/", same, raster, keep),
              ImageOutcome::Written);
    const Image original = decode_file(source);
    const Image kept = decode_file(folder / "keep" / "display_p3.png");
    ASSERT_FALSE(original.metadata.icc_profile.empty());
    // The profile bytes and the decoded pixels are both equal, so the profile was copied and the
    // pixels were left in the source's colours.
    EXPECT_EQ(kept.metadata.icc_profile, original.metadata.icc_profile);
    EXPECT_EQ(kept.bgra, original.bgra);
    EXPECT_EQ(
        exiftool_table({"-ProfileDescription"}, {{"", "", folder / "keep" / "display_p3.png"}}),
        (std::vector<std::vector<std::string>>{{"Test Display P3"}}));

    // Every other format that holds a profile embeds it, as exiftool reads it.
    std::vector<Output> others;
    // Each format is written into the same keep folder. The names differ only by extension, so
    // none replaces another.
    for (const char* extension : {"jpg", "webp", "heic", "avif", "tif"}) {
        ImageSettings to_other = keep;
        to_other.output_format = format_for_extension(extension);
        ASSERT_EQ(
            resize_image_file(source, (folder / "keep").string() + "/", same, raster, to_other),
            ImageOutcome::Written)
            << extension;
        others.push_back(
            {"", extension, folder / "keep" / (std::string("display_p3.") + extension)});
    }
    EXPECT_EQ(exiftool_table({"-ProfileDescription"}, others),
              std::vector<std::vector<std::string>>(others.size(), {"Test Display P3"}));

    // A format without a profile is converted as by default.
    for (const auto& [dir, settings] :
         {std::pair{"keep", keep}, std::pair{"plain", ImageSettings{}}}) {
        // The GIF is written once with kept colours and once with defaults. Equal bytes show that
        // kept colours change nothing there.
        ImageSettings to_gif = settings;
        to_gif.output_format = format_for_extension("gif");
        ASSERT_EQ(resize_image_file(source, (folder / dir).string() + "/", same, raster, to_gif),
                  ImageOutcome::Written);
    }
    EXPECT_EQ(read_bytes(folder / "keep" / "display_p3.gif"),
              read_bytes(folder / "plain" / "display_p3.gif"));
}

TEST(KeptFileDate, TheOutputTakesTheSourceModificationTimeOnlyWhenAsked) {
    const ScratchFolder folder;
    const fs::path source = folder / "old.png";
    write_gradient_png(source, 8, 6);
    // Ten years of hours back from the file's own time, set on the scratch copy, so a fresh write
    // cannot match it by chance.
    const auto old_time = fs::last_write_time(source) - std::chrono::hours(24 * 365 * 10);
    fs::last_write_time(source, old_time);
    Raster raster;
    for (const bool keep_date : {true, false}) {
        ImageSettings settings;
        settings.keep_file_date = keep_date;
        const fs::path dir = folder / (keep_date ? "kept" : "plain");
        fs::create_directory(dir);
        ASSERT_EQ(resize_image_file(source, dir.string() + "/", kHalf, raster, settings),
                  ImageOutcome::Written);
        // The times are equal exactly when keep_file_date was set.
        EXPECT_EQ(fs::last_write_time(dir / "old.png") == old_time, keep_date);
    }
}

// Names what it is handed at once, as a run's publisher does later: whatever the output
// holds by then is all it gets.
class NamingHandOff final : public OutputHandOff {
  public:
    // sync_and_link runs inside take itself, and its result is kept in named for the test to
    // check.
    void take(OutputFile file) override { named = file.sync_and_link(); }
    std::optional<WriteResult> named;
};

TEST(KeptFileDate, IsSetBeforeTheOutputIsHandedOverAndTheNotesAreWholeByThen) {
    const ScratchFolder folder;
    const fs::path source = folder / "old.jpg";
    fs::copy_file(metadata_fixture("tagged.jpg"), source);
    const auto old_time = fs::last_write_time(source) - std::chrono::hours(24 * 400);
    fs::last_write_time(source, old_time);
    ImageSettings settings;
    settings.keep_file_date = true;
    settings.metadata = MetadataChoice::Keep;
    for (const char* extension : {"jpg", "png", "webp"}) {  // a writer thread for PNG
        settings.output_format = format_for_extension(extension);
        const fs::path output = folder / (std::string("out.") + extension);
        NamingHandOff hand_off;
        // With hand_off installed for the scope, draw_and_write returns Handed. Two writer threads
        // let the PNG writer run beside the drawing.
        const OutputHandOffScope scope(&hand_off);
        Raster raster;
        std::vector<std::string> notes;
        const WriterThreadsScope threads(2);
        EXPECT_EQ(draw_and_write(prepare_image(source, output, kHalf, settings), raster,
                                 ImageWork::unwatched(), &notes),
                  ImageOutcome::Handed)
            << extension;
        EXPECT_EQ(hand_off.named, WriteResult::Written) << extension;
        // The output already carries the source's old time when it is linked. The notes are empty
        // because nothing was left out.
        EXPECT_EQ(fs::last_write_time(output), old_time) << extension;
        EXPECT_EQ(notes, std::vector<std::string>{}) << extension;
    }
}

// An output shrunk to fit its size limit states its own size in its EXIF, not the rule's.
TEST(SizeLimitedMetadata, AReducedOutputStatesTheSizeItHas) {
    const ScratchFolder folder;
    // The rule asks for 240 x 320. Under the limit the written width must fall below 240, and the
    // EXIF width and height must equal the file's.
    const ResizeRule tenfold{ResizeMode::Percent, "1000", "1000", ChosenSide::Width};
    ImageSettings settings;
    settings.metadata = MetadataChoice::Keep;
    // 240 x 320 takes about 11 KB; at its quality only smaller dimensions fit.
    settings.size_limit = SizeLimit{9 * 1024, EncodeSettings{}.quality};
    Raster raster;
    ASSERT_EQ(resize_image_file(metadata_fixture("tagged.jpg"), folder.path().string() + "/",
                                tenfold, raster, settings),
              ImageOutcome::Written);
    const Output output{"tagged.jpg", "jpg", folder / "tagged.jpg"};
    const std::vector<std::vector<std::string>> table =
        exiftool_table({"-File:ImageWidth", "-File:ImageHeight", "-ExifIFD:ExifImageWidth",
                        "-ExifIFD:ExifImageHeight"},
                       {output});
    ASSERT_EQ(table.size(), 1u);
    ASSERT_EQ(table[0].size(), 4u);
    EXPECT_LT(std::stoi(table[0][0]), 240);
    EXPECT_EQ(table[0][2], table[0][0]);
    EXPECT_EQ(table[0][3], table[0][1]);
}

// Keep all, colours and transparency kept, never enlarged, its own size and format: the
// output is the source, byte for byte. Anything that changes the output (another choice,
// another size, another format, content of another format than its name says, a format
// that holds alpha without kept transparency) draws it afresh; a JPEG has no alpha to lose.
TEST(CopiedSource, AnImageLeftAsItIsIsItsSourceBytesAndOnlyThen) {
    const ScratchFolder folder;
    // With no_enlarge set and a box far larger than the fixtures, each fixture keeps its size,
    // which is the case in which a copy is possible.
    const ResizeRule inside_a_large_box{ResizeMode::FitBox, "400", "400", ChosenSide::Width, true};
    ImageSettings all;
    all.metadata = MetadataChoice::Keep;
    all.keep_colours = true;
    all.keep_file_date = true;
    all.keep_transparency = true;
    ImageSettings transparency_flattened = all;
    transparency_flattened.keep_transparency = false;
    ImageSettings without_location = all;
    without_location.metadata = MetadataChoice::KeepWithoutLocation;
    ImageSettings colours_converted = all;
    colours_converted.keep_colours = false;
    ImageSettings to_png = all;
    to_png.output_format = ImageFormat::Png;
    ResizeRule enlarging = inside_a_large_box;
    enlarging.no_enlarge = false;
    // Halving and 100 % by percent both draw afresh, the second even though the size does not
    // change.
    const ResizeRule halved{ResizeMode::Percent, "50", "50", ChosenSide::Width, true};
    const ResizeRule same_size_by_percent{ResizeMode::Percent, "100", "100", ChosenSide::Width,
                                          false};
    // A PNG under a JPEG's name: its output is a JPEG, drawn.
    const fs::path misnamed = folder / "misnamed.jpg";
    fs::copy_file(metadata_fixture("tagged.png"), misnamed);
    struct Case {
        fs::path source;
        ResizeRule rule;
        ImageSettings settings;
        bool copied;
    };
    // Each case gives the source, rule and settings, and whether the written file must equal the
    // source byte for byte.
    const Case cases[] = {
        {metadata_fixture("tagged.jpg"), inside_a_large_box, all, true},
        {metadata_fixture("tagged.png"), inside_a_large_box, all, true},
        {metadata_fixture("tagged.webp"), inside_a_large_box, all, true},
        {metadata_fixture("tagged.tif"), inside_a_large_box, all, true},
        {metadata_fixture("tagged.heic"), inside_a_large_box, all, true},
        {metadata_fixture("tagged.jpg"), inside_a_large_box, transparency_flattened, true},
        // Opaque by their headers: nothing to lay over white.
        {metadata_fixture("tagged.png"), inside_a_large_box, transparency_flattened, true},
        {metadata_fixture("tagged.webp"), inside_a_large_box, transparency_flattened, true},
        {metadata_fixture("tagged.tif"), inside_a_large_box, transparency_flattened, true},
        {metadata_fixture("tagged.heic"), inside_a_large_box, transparency_flattened, true},
        // With alpha (even where every pixel may be opaque): drawn over white.
        {fs::path(PIXMERLE_FIXTURES_DIR) / "alpha" / "soft_edges.png", inside_a_large_box,
         transparency_flattened, false},
        {fs::path(PIXMERLE_FIXTURES_DIR) / "decoders" / "alpha_lossless.webp", inside_a_large_box,
         transparency_flattened, false},
        {fs::path(PIXMERLE_FIXTURES_DIR) / "decoders" / "alpha.heic", inside_a_large_box,
         transparency_flattened, false},
        {metadata_fixture("tagged.jpg"), inside_a_large_box, without_location, false},
        {metadata_fixture("tagged.jpg"), inside_a_large_box, colours_converted, false},
        {metadata_fixture("tagged.jpg"), inside_a_large_box, to_png, false},
        {metadata_fixture("tagged.jpg"), enlarging, all, false},
        {metadata_fixture("tagged.jpg"), halved, all, false},
        {metadata_fixture("tagged.jpg"), same_size_by_percent, all, false},
        {misnamed, inside_a_large_box, all, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own folder. n is raised before the assertions, so their messages give
        // the case's number counted from 1.
        const fs::path dir = folder / ("out" + std::to_string(n++));
        fs::create_directory(dir);
        Raster raster;
        ASSERT_EQ(resize_image_file(c.source, dir.string() + "/", c.rule, raster, c.settings),
                  ImageOutcome::Written)
            << n;
        const fs::path output =
            output_path_for(dir.string() + "/", c.source, c.settings.output_format);
        const Bytes written = read_bytes(output);
        EXPECT_EQ(written == read_bytes(c.source), c.copied) << n << " " << c.source;
        // The written format is the chosen one, or else the one the source's extension names, with
        // its dot cut off by substr(1). misnamed.jpg must therefore come out as real JPEG.
        EXPECT_EQ(sniff_format(written),
                  c.settings.output_format
                      ? c.settings.output_format
                      : format_for_extension(c.source.extension().string().substr(1)))
            << n;
        // keep_file_date is set in all and in every variant made from it, so every output, copied
        // or drawn, takes the source's time.
        EXPECT_EQ(fs::last_write_time(output), fs::last_write_time(c.source)) << n;
    }
}

// The rows a dry run plans as copies.
class PlannedCopies final : public BatchRunListener {
  public:
    // Keeps the index of each row the dry run plans to copy. Other plans are ignored.
    void planned(std::size_t index, PlannedOutput output) override {
        if (output == PlannedOutput::Copy) rows.insert(index);
    }
    std::set<std::size_t> rows;
};

// The dry run and the run agree on which images are copied: the plan says "copy" for
// exactly the outputs that come out as their sources' bytes.
TEST(CopiedSource, ADryRunPlansACopyForExactlyTheImagesTheRunCopies) {
    const ScratchFolder folder;
    const fs::path misnamed = folder / "misnamed.jpg";  // PNG content: drawn as a JPEG
    fs::copy_file(metadata_fixture("tagged.png"), misnamed);
    const fs::path animated = fs::path(PIXMERLE_FIXTURES_DIR) / "animations" / "disposal_none.gif";
    BatchRequest request;
    request.sources = {metadata_fixture("tagged.jpg"),
                       metadata_fixture("tagged.png"),
                       metadata_fixture("tagged.webp"),
                       metadata_fixture("tagged.tif"),
                       metadata_fixture("tagged.heic"),
                       misnamed,
                       make_gradient_source(folder / "large.png", 60, 40),
                       animated};
    request.rule = {ResizeMode::FitBox, "40", "40", ChosenSide::Width, true};
    request.image.metadata = MetadataChoice::Keep;
    request.image.keep_colours = true;
    request.image.keep_transparency = true;
    request.keep_going = true;
    // first_frames is copied before keep_animations is set, so it is the same settings with the
    // animation reduced to its first frame.
    ImageSettings first_frames = request.image;
    request.image.keep_animations = true;
    ImageSettings colours_converted = request.image;
    colours_converted.keep_colours = false;
    ImageSettings transparency_flattened = request.image;
    transparency_flattened.keep_transparency = false;
    // The rows are: 0 to 4 the tagged fixtures, 5 the misnamed PNG, 6 a 60 x 40 gradient that the
    // 40 x 40 box shrinks, and 7 the animated GIF. Rows 5 and 6 are drawn under every setting.
    const std::pair<ImageSettings, std::set<std::size_t>> cases[] = {
        {request.image, {0, 1, 2, 3, 4, 7}},
        {first_frames, {0, 1, 2, 3, 4}},  // the animation written as its first frame
        {colours_converted, {}},
        // The opaque sources (their headers say so) have no alpha to lay over white; the
        // animation may have some.
        {transparency_flattened, {0, 1, 2, 3, 4}},
    };
    int n = 0;
    for (const auto& [settings, copied] : cases) {
        request.image = settings;
        request.output_dir_text = (folder / ("out" + std::to_string(n++))).string();
        // Each case writes to its own folder, so the byte comparison never sees an earlier case's
        // file.
        fs::create_directory(request.output_dir_text);
        request.dry_run = true;
        PlannedCopies plan;
        // The dry run still reports all 8 as written, and its Copy plans must match the rows that
        // the real run then copies.
        EXPECT_EQ(run_batch(request, plan).written, 8) << n;
        EXPECT_EQ(plan.rows, copied) << n;
        request.dry_run = false;
        BatchRunListener quiet;
        EXPECT_EQ(run_batch(request, quiet).written, 8) << n;
        std::set<std::size_t> ran;
        for (std::size_t row = 0; row < request.sources.size(); ++row) {
            const fs::path& source = request.sources[row];
            // No format is chosen in any case, so the expected output path follows each source's
            // own name.
            if (read_bytes(output_path_for(request.output_dir_text, source, std::nullopt)) ==
                read_bytes(source))
                ran.insert(row);
        }
        EXPECT_EQ(ran, copied) << n;
    }
}

}  // namespace
}  // namespace pixmerle
