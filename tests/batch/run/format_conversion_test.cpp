// Outputs in the source's format by default, or converted to one chosen format: names,
// formats by content, the skip rule on the new name, and WebP's coding kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/run/batch_run.h"
#include "batch/run/output_path.h"
#include "batch/sample_files.h"
#include "codecs/open_source.h"
#include "codecs/registry.h"

namespace pixmerle {
namespace {

using namespace testing_files;
using testing::ScratchFolder;
namespace fs = std::filesystem;

fs::path decoder_fixture(const std::string& name) {
    return fs::path(PIXMERLE_FIXTURES_DIR) / "decoders" / name;
}

// A chosen format replaces only the last extension, whatever its case, and adds one to a bare
// name. TIFF and JPEG take the short forms .tif and .jpg. No choice keeps the source's name as it
// is, case included.
TEST(OutputPath, ChosenFormatReplacesTheExtension) {
    struct Case {
        const char* source;
        std::optional<ImageFormat> chosen;
        const char* output;
    };
    const Case cases[] = {
        {"IMG_0001.HEIC", ImageFormat::Jpeg, "IMG_0001.jpg"},
        {"scan.tiff", ImageFormat::Png, "scan.png"},
        {"a.b.png", ImageFormat::Webp, "a.b.webp"},
        {"photo", ImageFormat::Tiff, "photo.tif"},
        {"x.gif", ImageFormat::Heic, "x.heic"},
        {"x.gif", ImageFormat::Avif, "x.avif"},
        {"x.webp", ImageFormat::Bmp, "x.bmp"},
        {"x.jpeg", ImageFormat::Gif, "x.gif"},
        {"IMG_0001.HEIC", std::nullopt, "IMG_0001.HEIC"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(output_path_for("/out", fs::path("/in") / c.source, c.chosen),
                  fs::path("/out") / c.output)
            << c.source;
}

// Each test gets its own scratch folder. in_ and out_ are made from scratch_, so scratch_ has to
// stay declared before them, because members are set up in declaration order.
class ConversionRun : public ::testing::Test {
  protected:
    fs::path source(const std::string& fixture, const std::string& name = "") {
        // std::filesystem::copy_file throws when the copy already exists, so each name may be used
        // only once in a test.
        const fs::path copy = in_ / (name.empty() ? fixture : name);
        fs::copy_file(decoder_fixture(fixture), copy);
        return copy;
    }

    BatchRunOutcome run(std::vector<fs::path> sources, std::optional<ImageFormat> format) {
        // Every fixture used here halves to 18 x 11 under this 50 % rule, which is the size each
        // test checks.
        const BatchRequest request{.sources = std::move(sources),
                                   .output_dir_text = out_.string(),
                                   .rule = {ResizeMode::Percent, "50", "50"},
                                   .jobs = 1,
                                   .image = {.output_format = format}};
        // The base listener takes the run's events, which these tests do not watch.
        BatchRunListener quiet;
        return run_batch(request, quiet);
    }

    // The output's format and size as its bytes say.
    void expect_output(const std::string& name, ImageFormat format, int width, int height) {
        // Judges the output by its bytes, not by its name: sniff_format reads the content and
        // decode_bytes gives the stored size.
        const Bytes bytes = read_bytes(out_ / name);
        EXPECT_EQ(sniff_format(bytes), format) << name;
        const Image image = decode_bytes(bytes);
        EXPECT_EQ(image.width, width) << name;
        EXPECT_EQ(image.height, height) << name;
    }

    ScratchFolder scratch_;
    fs::path in_ = scratch_.make_folder("in");
    fs::path out_ = scratch_.make_folder("out");
};

TEST_F(ConversionRun, EveryFormatConvertsToEveryFormat) {
    const std::vector<fs::path> sources = {
        source("plain.heic"),           source("plain.avif", "b.avif"),
        source("lossy.webp", "c.webp"), source("rgb8_lzw.tif", "d.tif"),
        source("rgb8.png", "e.png"),    source("base420.jpg", "f.jpg")};
    const std::vector<std::string> stems = {"plain", "b", "c", "d", "e", "f"};
    for (const ImageFormat format :
         {ImageFormat::Jpeg, ImageFormat::Png, ImageFormat::Bmp, ImageFormat::Gif,
          ImageFormat::Webp, ImageFormat::Tiff, ImageFormat::Heic, ImageFormat::Avif}) {
        // The folder is emptied before each format, so the count of six covers only this format's
        // outputs.
        fs::remove_all(out_);
        fs::create_directories(out_);
        const BatchRunOutcome outcome = run(sources, format);
        EXPECT_EQ(outcome.written, 6) << output_extension(format);
        ASSERT_EQ(names_in(out_).size(), 6u);
        for (const std::string& stem : stems)
            expect_output(stem + "." + std::string(output_extension(format)), format, 18, 11);
    }
}

TEST_F(ConversionRun, KeptFormatFollowsTheSourceExtension) {
    run({source("plain.heic", "p.HEIC"), source("rgb8_lzw.tif", "t.tiff"),
         source("plain.avif", "a.avif"), source("lossy.webp", "w.webp")},
        std::nullopt);
    EXPECT_EQ(names_in(out_), (std::vector<std::string>{"a.avif", "p.HEIC", "t.tiff", "w.webp"}));
    expect_output("p.HEIC", ImageFormat::Heic, 18, 11);
    expect_output("t.tiff", ImageFormat::Tiff, 18, 11);
    expect_output("a.avif", ImageFormat::Avif, 18, 11);
    expect_output("w.webp", ImageFormat::Webp, 18, 11);
}

// The chunk after "WEBP" says the coding: "VP8 " lossy, "VP8L" lossless.
std::string webp_coding(const fs::path& file) {
    // A WebP file opens with "RIFF", a four-byte size and "WEBP", 12 bytes in all, so bytes 12 to
    // 15 are the first chunk's name.
    const Bytes bytes = read_bytes(file);
    return std::string(bytes.begin() + 12, bytes.begin() + 16);
}

TEST_F(ConversionRun, LosslessWebpStaysLosslessAndOtherSourcesGoLossy) {
    // With no chosen format, each WebP keeps its own coding. A PNG converted to WebP goes lossy,
    // while a lossless WebP source stays lossless when WebP is chosen.
    run({source("lossless.webp", "ll.webp"), source("lossy.webp", "ly.webp")}, std::nullopt);
    run({source("rgb8.png", "png.png"), source("alpha_lossless.webp", "alpha.webp")},
        ImageFormat::Webp);
    EXPECT_EQ(webp_coding(out_ / "ll.webp"), "VP8L");
    EXPECT_EQ(webp_coding(out_ / "ly.webp"), "VP8 ");
    EXPECT_EQ(webp_coding(out_ / "png.webp"), "VP8 ");
    EXPECT_EQ(webp_coding(out_ / "alpha.webp"), "VP8L");
}

TEST_F(ConversionRun, SkipRuleAppliesToTheNewName) {
    write_text_file(out_ / "x.jpg", "keep");
    // x.png would become the existing x.jpg, which keeps its "keep" bytes. y.gif is written as
    // y.jpg, and y.bmp, which maps to that same name later in the list, is skipped too; both skips
    // are counted in skipped.
    const BatchRunOutcome outcome = run(
        {source("rgb8.png", "x.png"), source("plain.gif", "y.gif"), source("rgb24.bmp", "y.bmp")},
        ImageFormat::Jpeg);
    EXPECT_EQ(outcome.written, 1);
    EXPECT_EQ(outcome.skipped, 2);  // x.jpg exists; y.bmp comes after y.gif
    EXPECT_EQ(read_bytes(out_ / "x.jpg"), (Bytes{'k', 'e', 'e', 'p'}));
    expect_output("y.jpg", ImageFormat::Jpeg, 18, 11);
}

TEST_F(ConversionRun, ChosenFormatServesANameWithoutExtension) {
    const fs::path bare = source("rgb8.png", "scan");
    // Without an extension the kept format has nothing to follow, so the image fails. Choosing
    // TIFF gives it the name scan.tif.
    EXPECT_EQ(run({bare}, std::nullopt).failed, 1);
    EXPECT_EQ(run({bare}, ImageFormat::Tiff).written, 1);
    expect_output("scan.tif", ImageFormat::Tiff, 18, 11);
}

}  // namespace
}  // namespace pixmerle
