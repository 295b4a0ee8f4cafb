/*
 * Drives the built pixmerle-batch end to end through run_batch and StartedBatch, then checks its
 * exit status, its standard output and error byte for byte, and the files it leaves in the test's
 * scratch folder. The CommandLine fixture gives each test, which gtest builds afresh, a scratch
 * folder with an "in" folder of generated PNG sources. summary_line and outcome_line build the
 * expected standard output from the Chinese summary and the texts:: constants, so most
 * expectations here are the Chinese texts. The tests cover size modes, orientation, job counts,
 * skipping, conversion, animation, metadata, error lines, usage errors, terminal progress, output
 * folders, memory and size limits, and presets.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <tuple>

#include "batch/batch_texts.h"
#include "batch/settings/setting_texts.h"
#include "cli/batch_program.h"
#include "cli/cli_texts.h"
#include "codecs/open_source.h"
#include "platform/english_texts.h"
#include "platform/environment_override.h"

namespace pixmerle {
namespace {

using namespace testing_files;
using testing::ScratchFolder;
namespace fs = std::filesystem;

// The Chinese summary of a run, with written as the count and folder printed as given; every
// expected standard output in these tests begins with it.
std::string summary_line(int written, const fs::path& folder) {
    return "已成功修改 " + std::to_string(written) + " 张图片的大小\n\r\n\r修改后的图片所在路径：" +
           folder.string() + "\n\r\n\r注意：已存在同名文件会跳过，忽略修改出。\n";
}

// The line after the summary: "<head><count><tail>", each part joined by the join.
std::string outcome_line(
    std::initializer_list<std::tuple<std::string_view, int, std::string_view>> parts) {
    // Parts are joined only between one another, never before the first: {{F, 1, T}, {S, 1, U}}
    // gives "F1T", the join, "S1U" and one final newline.
    std::string line;
    for (const auto& [head, count, tail] : parts) {
        if (!line.empty()) line += texts::kOutcomeJoin;
        line += std::string(head) + std::to_string(count) + std::string(tail);
    }
    return line + "\n";
}

// Each test gets its own scratch folder and its own sources folder inside it.
class CommandLine : public ::testing::Test {
  protected:
    ScratchFolder scratch;
    // Initialised after scratch, which is declared first, so the folder exists before any test
    // body runs.
    fs::path sources = scratch.make_folder("in");

    // Writes a gradient PNG of the given size, 40 x 30 unless told otherwise, and returns its full
    // path, ready to pass as an argument.
    std::string source(const std::string& name, int width = 40, int height = 30) {
        write_gradient_png(sources / name, width, height);
        return (sources / name).string();
    }
};

// Each case resizes the same 40 x 30 source, so the sizes follow from it: --percent=50:20 gives 50
// % of 40 = 20 by 20 % of 30 = 6, --height 6 keeps 4:3 as 8 x 6, and --no-enlarge holds a width of
// 80 at the source's 40.
TEST_F(CommandLine, EachModeWritesItsSize) {
    const std::string file = source("a.png");
    const struct {
        std::vector<std::string> mode;
        std::pair<std::uint32_t, std::uint32_t> size;
    } cases[] = {
        {{"--percent", "50"}, {20, 15}},
        {{"--percent=50:20"}, {20, 6}},
        {{"--size", "7x9"}, {7, 9}},
        {{"--size", "7X9"}, {7, 9}},  // as often typed
        {{"--width", "20"}, {20, 15}},
        {{"--height", "6"}, {8, 6}},
        {{"--percent", "1"}, {1, 1}},
        {{"--fit", "20x20"}, {20, 15}},
        {{"--fill=20x20"}, {20, 20}},
        {{"--long-edge", "8"}, {8, 6}},
        {{"--short-edge", "15"}, {20, 15}},
        {{"--no-enlarge", "--width", "80"}, {40, 30}},
        {{"--fill", "60x10", "--no-enlarge"}, {40, 10}},
    };
    int index = 0;
    for (const auto& c : cases) {
        // A new folder per case, so an output of one case is never met and skipped by the next.
        const fs::path out = scratch.make_folder("out" + std::to_string(index++));
        std::vector<std::string> arguments = c.mode;
        arguments.insert(arguments.end(), {"--output", out.string(), file});

        const ProgramRun run = run_batch(scratch, arguments);

        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(run.out, summary_line(1, out));
        EXPECT_EQ(run.err, "");  // no progress line when standard error is no terminal
        // c.mode[0] names the failing case in the message.
        EXPECT_EQ(png_size(out / "a.png"), c.size) << c.mode[0];
    }
}

// The RGBA pixels of a PNG file (libpng's simplified reader).
std::vector<std::uint8_t> png_pixels(const fs::path& file) {
    // libpng's simplified reader needs the struct zeroed and its version set; any failure gives an
    // empty vector, which compares unequal to a real read.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return {};
    // Asking for RGBA puts both files in one layout, whatever format each stores.
    image.format = PNG_FORMAT_RGBA;
    // PNG_IMAGE_SIZE gives width x height x 4 bytes for RGBA; the row stride of 0 in finish_read
    // means packed rows.
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    return pixels;
}

// A phone photo stored sideways (16 x 24, EXIF orientation 6) shows as 24 x 16: the rule
// and the written pixels follow what a viewer shows.
TEST_F(CommandLine, TaggedImagesComeOutUpright) {
    // The expected sizes are those of the upright 24 x 16 picture, e.g. --height 12 scales 16 to
    // 12 and 24 to 18.
    const fs::path fixtures = fs::path(PIXMERLE_FIXTURES_DIR) / "orientation";
    fs::copy_file(fixtures / "o6.png", sources / "o6.png");
    const struct {
        std::vector<std::string> mode;
        std::pair<std::uint32_t, std::uint32_t> size;
    } cases[] = {{{"--width", "12"}, {12, 8}},
                 {{"--percent", "50"}, {12, 8}},
                 {{"--height", "12"}, {18, 12}},
                 {{"--percent", "100"}, {24, 16}}};
    // index numbers the folders out0 to out3, so the --percent 100 case lands in out3, which the
    // pixel comparison reads.
    int index = 0;
    for (const auto& c : cases) {
        const fs::path out = scratch.make_folder("out" + std::to_string(index++));
        std::vector<std::string> arguments = c.mode;
        arguments.insert(arguments.end(),
                         {"--output", out.string(), (sources / "o6.png").string()});
        const ProgramRun run = run_batch(scratch, arguments);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(png_size(out / "o6.png"), c.size) << c.mode[0];
    }
    // At 100 % the pixels come out exactly as the upright picture.
    EXPECT_EQ(png_pixels(scratch / "out3" / "o6.png"), png_pixels(fixtures / "upright.png"));
}

// Seven sources, all written as PNG whatever their extension, run with one job and with two; both
// runs must give the same names and the same bytes.
TEST_F(CommandLine, OneWorkerAndTwoWorkersWriteTheSameFiles) {
    std::vector<std::string> files;
    for (const char* name : {"a.png", "b.JPG", "c.gif", "d.bmp", "e.jpeg", "f.png", "g.jpg"})
        files.push_back(source(name, 61, 37));
    const fs::path one = scratch.make_folder("one");
    const fs::path two = scratch.make_folder("two");
    auto arguments_for = [&](const fs::path& out, const char* jobs) {
        std::vector<std::string> arguments{"--width",  "33",         "--jobs", jobs,
                                           "--output", out.string(), "--quiet"};
        arguments.insert(arguments.end(), files.begin(), files.end());
        return arguments;
    };

    EXPECT_EQ(run_batch(scratch, arguments_for(one, "1")).out, summary_line(7, one));
    EXPECT_EQ(run_batch(scratch, arguments_for(two, "2")).out, summary_line(7, two));

    // Names are compared before the count and the bytes, so a missing output fails here rather
    // than as an empty read below.
    ASSERT_EQ(names_in(one), names_in(two));
    ASSERT_EQ(names_in(one).size(), 7u);
    for (const auto& name : names_in(one))
        EXPECT_EQ(read_bytes(one / name), read_bytes(two / name)) << name;
}

// b.png already exists in the output folder, so only a and c are written, the summary counts one
// skip, and the kept file still holds its text.
TEST_F(CommandLine, ExistingOutputsAreSkipped) {
    const fs::path out = scratch.make_folder("out");
    write_text_file(out / "b.png", "keep");
    const ProgramRun run = run_batch(scratch, {"--size", "5x5", "--output", out.string(),
                                               source("a.png"), source("b.png"), source("c.png")});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, summary_line(2, out) + outcome_line({{texts::kOutcomeSkippedHead, 1,
                                                             texts::kOutcomeSkippedExisting}}));
    EXPECT_EQ(read_text(out / "b.png"), "keep");
}

// A conversion alone needs no size rule: every image keeps its own size.
TEST_F(CommandLine, FormatAloneConvertsAtTheImagesOwnSize) {
    // No size option at all: --format alone is accepted and the 41 x 29 source comes out 41 x 29.
    const fs::path out = scratch.make_folder("out");
    const ProgramRun run =
        run_batch(scratch, {"--format", "png", "-o", out.string(), source("a.png", 41, 29)});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(png_size(out / "a.png"), (std::pair<std::uint32_t, std::uint32_t>{41, 29}));
}

TEST_F(CommandLine, FormatConvertsEveryImageAndRenamesIt) {
    const fs::path out = scratch.make_folder("out");
    // An upper-case HEIC name and two PNG sources, one named .gif, all become JPEG with a
    // lower-case jpg extension, so b.gif meets the existing b.jpg and is skipped.
    const fs::path heic = sources / "IMG_0001.HEIC";
    fs::copy_file(fs::path(PIXMERLE_FIXTURES_DIR) / "decoders" / "plain.heic", heic);
    write_text_file(out / "b.jpg", "keep");
    const ProgramRun run =
        run_batch(scratch, {"--percent", "50", "--format=JPG", "--output", out.string(),
                            heic.string(), source("a.png"), source("b.gif")});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, summary_line(2, out) + outcome_line({{texts::kOutcomeSkippedHead, 1,
                                                             texts::kOutcomeSkippedExisting}}));
    EXPECT_EQ(names_in(out), (std::vector<std::string>{"IMG_0001.jpg", "a.jpg", "b.jpg"}));
    for (const char* name : {"IMG_0001.jpg", "a.jpg"}) {
        const Bytes bytes = read_bytes(out / name);
        // The first three bytes must be the JPEG signature, so the written contents were
        // converted, not just renamed.
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 3), (Bytes{0xFF, 0xD8, 0xFF})) << name;
    }
    EXPECT_EQ(read_text(out / "b.jpg"), "keep");
}

// By default an animated source becomes its first frame, and a line says so; kept, it
// stays animated, and nothing is said but for an output format that holds no animation.
TEST_F(CommandLine, AnimationsKeptOrFirstFrameSaid) {
    // Every case writes the fixture at 50 % into its own folder and counts the output's frames;
    // four frames means the animation was kept.
    const fs::path animation = sources / "moving.gif";
    fs::copy_file(fs::path(PIXMERLE_FIXTURES_DIR) / "animations" / "disposal_none.gif", animation);
    // The exact standard-error line for a source reduced to its first frame.
    const std::string note = animation.string() + std::string(cli::texts::kFirstFrameOnly) + "\n";
    const struct {
        std::vector<std::string> options;
        const char* output;
        std::string err;
        int frames;
    } cases[] = {
        {{}, "moving.gif", note, 1},
        {{"--animation", "first"}, "moving.gif", note, 1},
        {{"--animation=keep"}, "moving.gif", "", 4},
        {{"--animation", "keep", "--format", "webp"}, "moving.webp", "", 4},
        {{"--animation", "keep", "--format", "png"}, "moving.png", note, 1},
        // Only a still output is fitted to a size limit.
        {{"--animation", "keep", "--max-size", "1M"}, "moving.gif", note, 1},
    };
    int index = 0;
    for (const auto& c : cases) {
        const fs::path out = scratch.make_folder("out" + std::to_string(index++));
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(),
                         {"--percent", "50", "--output", out.string(), animation.string()});
        const ProgramRun run = run_batch(scratch, arguments);
        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(run.err, c.err) << index;
        const auto reader = open_animation_source(out / c.output);
        // A reader that cannot be opened as an animation counts as one frame.
        EXPECT_EQ(reader ? reader->header().frame_count : 1, c.frames) << index;
    }
}

// Everything kept and never enlarged: an image left at its size is its source's bytes,
// named by the run's publisher with the source's date.
TEST_F(CommandLine, AnImageLeftAsItIsIsCopiedByteForByte) {
    // With the size, metadata and colour kept and enlargement refused, a 9000 x 9000 box leaves
    // the image as it is, so the output must be the source's own bytes.
    const fs::path out = scratch.make_folder("out");
    const fs::path tagged = sources / "tagged.jpg";
    fs::copy_file(fs::path(PIXMERLE_FIXTURES_DIR) / "metadata" / "tagged.jpg", tagged);
    // The date goes 400 days back so a kept date cannot be mistaken for the write time.
    const auto old = fs::last_write_time(tagged) - std::chrono::hours(24 * 400);
    fs::last_write_time(tagged, old);
    const ProgramRun run =
        run_batch(scratch, {"--fit", "9000x9000", "--no-enlarge", "--metadata", "keep", "--colour",
                            "keep", "--keep-date", "--output", out.string(), tagged.string()});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(read_bytes(out / "tagged.jpg"), read_bytes(tagged));
    EXPECT_EQ(fs::last_write_time(out / "tagged.jpg"), old);
    // A taken name numbered, as for a drawn output.
    EXPECT_EQ(run_batch(scratch, {"--fit", "9000x9000", "--no-enlarge", "--metadata", "keep",
                                  "--colour", "keep", "--if-exists", "number", "--output",
                                  out.string(), tagged.string()})
                  .exit_code,
              0);
    // The second run finds tagged.jpg taken and, with --if-exists number, writes "tagged (2).jpg",
    // still a byte copy.
    EXPECT_EQ(read_bytes(out / "tagged (2).jpg"), read_bytes(tagged));
}

// The three options reach the run: the metadata and the colour profile kept, the date
// kept; a damaged block is said once on standard error, and the run still succeeds.
TEST_F(CommandLine, MetadataColourAndDateOptionsShapeTheOutputs) {
    // Three sources: a tagged JPEG, a Display P3 PNG and a JPEG with a damaged EXIF block; all
    // three are written, exit 0, and only the damaged one is named on standard error.
    const fs::path out = scratch.make_folder("out");
    const fs::path fixtures(PIXMERLE_FIXTURES_DIR);
    const fs::path tagged = sources / "tagged.jpg";
    fs::copy_file(fixtures / "metadata" / "tagged.jpg", tagged);
    const fs::path p3 = sources / "p3.png";
    fs::copy_file(fixtures / "colour" / "display_p3.png", p3);
    // A JPEG whose EXIF is no TIFF structure.
    Bytes damaged = read_bytes(fixtures / "colour" / "untagged.jpg");
    // The length 14 is given explicitly so the string keeps every byte, including those after the
    // first zero.
    const std::string app1(
        "\xFF\xE1\x00\x0C"
        "Exif\0\0junk",
        14);
    // Inserted right after the file's first two bytes.
    damaged.insert(damaged.begin() + 2, app1.begin(), app1.end());
    const fs::path bad = sources / "bad.jpg";
    write_text_file(bad, std::string(damaged.begin(), damaged.end()));
    const auto old = fs::last_write_time(tagged) - std::chrono::hours(24 * 400);
    fs::last_write_time(tagged, old);

    const ProgramRun run = run_batch(
        scratch, {"--percent", "50", "--metadata", "no-location", "--colour", "keep", "--keep-date",
                  "--output", out.string(), tagged.string(), p3.string(), bad.string()});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, summary_line(3, out));
    EXPECT_EQ(run.err, bad.string() + ": EXIF left out: damaged\n");
    EXPECT_EQ(fs::last_write_time(out / "tagged.jpg"), old);
    // exiftool prints Make, GPSLatitude and ProfileDescription tab-separated per file, "-" where a
    // tag is absent: the JPEG keeps its make but loses the location, and the PNG keeps its
    // profile.
    std::FILE* pipe =
        popen(("exiftool -q -q -T -f -n -Make -GPSLatitude -ProfileDescription '" +
               (out / "tagged.jpg").string() + "' '" + (out / "p3.png").string() + "'")
                  .c_str(),
              "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[512] = {};
    // One read of at most 511 bytes, leaving room for the zero already in the buffer.
    const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, pipe);
    pclose(pipe);
    EXPECT_EQ(std::string(buffer, n), "Canon\t-\t-\n-\t-\tTest Display P3\n");
}

TEST_F(CommandLine, FirstErrorStopsTheRunWithExitCode1) {
    const fs::path out = scratch.make_folder("out");
    write_text_file(sources / "broken.jpg", "no image here");
    const ProgramRun run =
        run_batch(scratch, {"--percent", "50", "--jobs", "1", "--output", out.string(),
                            source("a.png"), (sources / "broken.jpg").string(), source("c.png")});
    EXPECT_EQ(run.exit_code, 1);
    // The summary counts the failure and the image left untried.
    EXPECT_EQ(run.out,
              summary_line(1, out) +
                  outcome_line({{texts::kOutcomeFailedHead, 1, texts::kOutcomeFailedTailErrorLines},
                                {texts::kOutcomeStoppedHead, 1, texts::kOutcomeStoppedTail}}));
    EXPECT_TRUE(run.err.starts_with("错误：")) << run.err;
    EXPECT_NE(run.err.find("broken.jpg"), std::string::npos) << run.err;
    EXPECT_EQ(names_in(out), std::vector<std::string>{"a.png"});
}

// Every error line names its source, also where the reason itself does not.
TEST_F(CommandLine, TheErrorThatEndsARunNamesItsSource) {
    // 6 400 000 wide from a 40 x 30 source is refused; the line must begin with the source's path,
    // though the size reason alone names no file.
    const fs::path out = scratch.make_folder("out");
    const std::string file = source("a.png");
    const ProgramRun run =
        run_batch(scratch, {"--width", "6400000", "--output", out.string(), file});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(run.err.starts_with("错误：" + file + ": The new image size is too large"))
        << run.err;
}

// The folder is the user's text: it reaches the terminal in the summary too.
TEST_F(CommandLine, TheSummaryShowsControlCharactersOfTheFolderAsEscapes) {
    // The folder name holds an ESC sequence and a BEL; the summary must show them as \e and \x07,
    // with no raw ESC in the output.
    const fs::path out = scratch.path() / "o\x1b]0;T\aut";
    const ProgramRun run =
        run_batch(scratch, {"--width", "10", "--output", out.string(), source("a.png")});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(scratch.path().string() + "/o\\e]0;T\\x07ut"), std::string::npos)
        << run.out;
}

// dav1d's default logger would print "Unknown OBU type 13 of size 0" for an AV1 stream
// that starts with a reserved unit, which it skips: nothing but the program's own lines
// may reach standard error.
TEST_F(CommandLine, LibraryDiagnosticsStayOffStandardError) {
    // A valid AVIF made by the program itself, whose byte right after the "mdat" tag is then
    // overwritten.
    const fs::path avif_folder = scratch.make_folder("avif");
    ASSERT_EQ(run_batch(scratch, {"--width", "40", "--format", "avif", "--output",
                                  avif_folder.string(), source("a.png")})
                  .exit_code,
              0);
    Bytes avif = read_bytes(avif_folder / "a.avif");
    const std::string_view text(reinterpret_cast<const char*>(avif.data()), avif.size());
    const std::size_t media = text.find("mdat");
    ASSERT_NE(media, std::string_view::npos);
    avif[media + 4] = (13 << 3) | 0x02;  // a reserved unit type, with its size field
    write_text_file(sources / "reserved.avif", std::string(avif.begin(), avif.end()));

    const fs::path out = scratch.make_folder("out");
    const ProgramRun run = run_batch(
        scratch, {"--width", "20", "--output", out.string(), (sources / "reserved.avif").string()});
    // The stream still decodes and the image is written, with nothing from the library on standard
    // error.
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "") << run.err;
    EXPECT_EQ(names_in(out), std::vector<std::string>{"reserved.avif"});
}

// A usage error is its line and one line that points to --help, so it stays in view; in
// English here (the Chinese are the same constants: BadArgumentsInTheInterfacesLanguage).
TEST_F(CommandLine, BadArgumentsExitWithCode2AndTheirLineAndAPointerToHelp) {
    // Every case must exit 2, print nothing on standard output and exactly two lines on standard
    // error: "Error: " with its message, then the help pointer.
    const fs::path out = scratch.make_folder("out");
    const std::string file = source("a.png");
    const std::string o = out.string();
    const struct {
        std::vector<std::string> arguments;
        std::string error;  // the first line of standard error, after "Error: "
    } cases[] = {
        {{"--sise", "5x5", "--output", o, file}, "unknown option --sise; did you mean --size?"},
        {{"--resize", "50", "--output", o, file}, "unknown option --resize; did you mean --size or --beside?"},
        {{"--wdth", "5", "--output", o, file}, "unknown option --wdth; did you mean --width?"},
        {{"--width", "9", "-o", o, "--output", o, file}, "--output is given more than once"},
        {{"--width", "9", "-j", "0", "-o", o, file},
         "--jobs: the number of jobs must be a positive whole number, not '0'"},
        {{},
         "choose the new size with --percent, --size, --width, --height, --fit, --fill, "
         "--long-edge or --short-edge"},
        {{"--percent", "50", file}, "--output DIR (or --beside) is required"},
        {{"--percent", "50", "--output", o}, "no image files given"},
        {{"--width", "10", "--height", "10", "--output", o, file},
         "give only one of --percent, --size, --width, --height, --fit, --fill, --long-edge and "
         "--short-edge"},
        {{"--fit", "10x10", "--long-edge", "10", "--output", o, file},
         "give only one of --percent, --size, --width, --height, --fit, --fill, --long-edge and "
         "--short-edge"},
        {{"--no-enlarge", "--output", o, file},
         "choose the new size with --percent, --size, --width, --height, --fit, --fill, "
         "--long-edge or --short-edge"},
        {{"--fill", "50", "--output", o, file}, "--fill needs two values joined by 'x', not '50'"},
        {{"--fit", "0x5", "--output", o, file},
         "--fit: the width must be a positive whole number, not '0'"},
        {{"--long-edge", "0", "--output", o, file},
         "--long-edge: the edge must be a positive whole number, not '0'"},
        {{"--short-edge", "1.5", "--output", o, file},
         "--short-edge: the edge must be a positive whole number, not '1.5'"},
        {{"--no-enlarge", "--no-enlarge", "--width", "9", "--output", o, file},
         "--no-enlarge is given more than once"},
        {{"--size", "50", "--output", o, file}, "--size needs two values joined by 'x', not '50'"},
        {{"--bogus", "--width", "10", "--output", o, file}, "unknown option --bogus"},
        {{"--format", "jxl", "--width", "10", "--output", o, file},
         "--format: the format must be one of jpg, png, bmp, gif, webp, heic, avif, tif, not "
         "'jxl'"},
        {{"--format", "png", "--format", "png", "--width", "10", "--output", o, file},
         "--format is given more than once"},
        {{"--width"}, "--width needs a value"},
        {{"--quiet=yes", "--width", "9", "--output", o, file},
         "--quiet takes no value (or =no: off)"},
        {{"--width", "0", "--output", o, file},
         "--width: the width must be a positive whole number, not '0'"},
        {{"--height", "-3", "--output", o, file},
         "--height: the height must be a positive whole number, not '-3'"},
        {{"--percent", "abc", "--output", o, file},
         "--percent: the width percentage must be a positive whole number, not 'abc'"},
        {{"--percent", "50:0", "--output", o, file},
         "--percent: the height percentage must be a positive whole number, not '0'"},
        {{"--size", "x5", "--output", o, file},
         "--size: the width must be a positive whole number, not ''"},
        {{"--size", "5x99999999999", "--output", o, file},
         "--size: the height must be a positive whole number, not '99999999999'"},
        {{"--jobs", "0", "--width", "10", "--output", o, file},
         "--jobs: the number of jobs must be a positive whole number, not '0'"},
        {{"--memory", "lots", "--width", "10", "--output", o, file},
         "--memory: the memory must be a size such as 512M or 2G, not 'lots'"},
        {{"--width", "9", "--output", " ", file}, "--output: the folder name must not be empty"},
        {{"--width", "9", "--output", o, "--output", o, file}, "--output is given more than once"},
        {{"--width", "9", "--width=9", "--output", o, file}, "--width is given more than once"},
        {{"--jobs", "2", "--jobs", "2", "--width", "9", "--output", o, file},
         "--jobs is given more than once"},
        {{"--quiet", "--quiet", "--width", "9", "--output", o, file},
         "--quiet is given more than once"},
        {{"--keep-going", "--width", "9", "--keep-going", "--output", o, file},
         "--keep-going is given more than once"},
        {{"--animation", "all", "--width", "9", "--output", o, file},
         "--animation: choose keep or first, not 'all'"},
        {{"--metadata", "all", "--width", "9", "--output", o, file},
         "--metadata: the choice must be one of none, keep, no-location, not 'all'"},
        {{"--colour", "p3", "--width", "9", "--output", o, file},
         "--colour: the choice must be one of srgb, keep, not 'p3'"},
        {{"--keep-date=yes", "--width", "9", "--output", o, file},
         "--keep-date takes no value (or =no: off)"},
    };
    const testing::LangAlone lang_alone;
    // English is forced on the program so the expected messages can be written out as literals.
    const testing::EnvironmentOverride english("LANG", "en_US.UTF-8");
    // kSeeHelp is read while the EnglishTexts object is alive, so the expected line is its English
    // form.
    const std::string see_help = [] {
        const testing::EnglishTexts english_texts;
        return std::string(cli::texts::kSeeHelp);
    }();
    for (const auto& c : cases) {
        const ProgramRun run = run_batch(scratch, c.arguments);
        EXPECT_EQ(run.exit_code, 2) << c.error;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "Error: " + c.error + "\n" + see_help + "\n");
    }
    // No case may write anything, even those naming a valid output folder and source.
    EXPECT_TRUE(names_in(out).empty());
}

// Under the Chinese interface every part of a usage error is Chinese but for the names of
// options and the values given.
TEST_F(CommandLine, BadArgumentsInTheInterfacesLanguage) {
    // The expected messages are built from the same texts:: and cli::texts:: constants the program
    // prints, with only the option names and given values as literals.
    const std::string file = source("a.png");
    const std::string o = (scratch / "out").string();
    using std::string;
    const struct {
        std::vector<std::string> arguments;
        std::string error;
    } cases[] = {
        {{"--width", "abc", "--output", o, file},
         "--width: " + string(texts::kWhatWidth) + string(texts::kMustBePositive) +
             string(texts::kNotValue) + "abc'"},
        {{"--quality", "0", "--width", "9", "--output", o, file},
         "--quality: " + string(texts::kWhatQuality) + string(texts::kMustBeFrom) + "1" +
             string(texts::kMustBeTo) + "100" + string(texts::kNotValue) + "0'"},
        {{"--sise", "5x5", "--output", o, file},
         string(cli::texts::kUnknownOption) + "--sise" + string(cli::texts::kDidYouMean) +
             "--size" + string(cli::texts::kDidYouMeanTail)},
        {{"--width", "9", file}, string(cli::texts::kOutputRequired)},
        {{"--keep-date=yes", "--width", "9", "--output", o, file},
         "--keep-date" + string(texts::kTakesNoValue)},
    };
    for (const auto& c : cases) {
        const ProgramRun run = run_batch(scratch, c.arguments);
        EXPECT_EQ(run.exit_code, 2) << c.error;
        EXPECT_EQ(run.err, "错误：" + c.error + "\n" + string(cli::texts::kSeeHelp) + "\n");
    }
    // --output names a folder that does not exist, and no usage error may create it.
    EXPECT_FALSE(fs::exists(o));
}

// What the program wrote to a terminal as its standard error.
std::string terminal_output(const ScratchFolder& scratch,
                            const std::vector<std::string>& arguments) {
    // A pseudo terminal is opened so the program's standard error is a terminal, the only case in
    // which it shows progress.
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) {
        ADD_FAILURE() << "no pseudo terminal";
        return {};
    }
    const std::string side = ptsname(terminal);
    // The side is passed by path; StartedBatch opens it write-only without truncating.
    const int keep_open =
        open(side.c_str(), O_RDWR | O_NOCTTY);  // so reading ends cleanly, not in EIO
    // The program has ended before the master side is read, so all it wrote is already buffered.
    EXPECT_EQ(run_batch(scratch, arguments, side.c_str()).exit_code, 0);
    close(keep_open);
    std::string text;
    char buffer[4096];
    // Non-blocking, so the loop stops once the buffer is drained instead of waiting for more.
    fcntl(terminal, F_SETFL, O_NONBLOCK);
    for (ssize_t n; (n = read(terminal, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(terminal);
    return text;
}

TEST_F(CommandLine, ProgressLineOnlyOnATerminalAndNotWhenQuiet) {
    const std::vector<std::string> files{source("a.png"), source("b.png")};
    std::vector<std::string> arguments{"--width", "10",       "--jobs",
                                       "1",       "--output", scratch.make_folder("out1").string()};
    arguments.insert(arguments.end(), files.begin(), files.end());
    const std::string shown = terminal_output(scratch, arguments);
    // Images are counted as their names appear, in whichever order that is.
    const bool a_first = shown.find("[1/2] a.png") != std::string::npos;
    EXPECT_NE(shown.find(a_first ? "[2/2] b.png" : "[2/2] a.png"), std::string::npos) << shown;
    EXPECT_NE(shown.find(a_first ? "[1/2] a.png" : "[1/2] b.png"), std::string::npos) << shown;

    // arguments[5] is the output folder; a new one keeps the quiet run from skipping the first
    // run's outputs.
    arguments[5] = scratch.make_folder("out2").string();
    arguments.push_back("--quiet");
    // With --quiet nothing at all reaches the terminal.
    EXPECT_EQ(terminal_output(scratch, arguments), "");
}

TEST_F(CommandLine, ProgressLineShowsControlCharactersOfANameAsEscapes) {
    // The name holds a colour escape and a newline; the progress line must show both as \e and \n.
    const std::string file = source("red\x1b[31m\nline.png");
    const std::string shown = terminal_output(
        scratch, {"--width", "10", "--output", scratch.make_folder("out").string(), file});
    EXPECT_NE(shown.find("[1/1] red\\e[31m\\nline.png"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("\x1b[31m"), std::string::npos) << shown;
}

TEST_F(CommandLine, HelpAndVersionPrintAndExitWith0) {
    // --help wins over a size option and even an unknown one, and prints the usage on standard
    // output with exit 0.
    const ProgramRun help = run_batch(scratch, {"--width", "5", "--help", "--bogus"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_TRUE(help.out.starts_with("usage: pixmerle-batch")) << help.out;
    EXPECT_NE(help.out.find("  --keep-going "), std::string::npos) << help.out;

    const ProgramRun version = run_batch(scratch, {"--version"});
    EXPECT_EQ(version.exit_code, 0);
    // Only the version's shape is checked: three dot-separated numbers and a newline.
    EXPECT_TRUE(
        std::regex_match(version.out, std::regex("pixmerle-batch [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << version.out;
}

// Four bad sources between two good ones: only three count as failures, since folder.png is a
// folder and is walked for images instead.
TEST_F(CommandLine, KeepGoingReportsEachFailureAndCountsWhatWasWritten) {
    const fs::path out = scratch.make_folder("out");
    write_text_file(sources / "broken.jpg", "no image here");
    write_text_file(sources / "empty.png", "");
    fs::create_directory(sources / "folder.png");
    ASSERT_EQ(::mkfifo((sources / "pipe.png").c_str(), 0600), 0);
    for (const char* jobs : {"1", "2"}) {
        // Cleared between job counts so the second run writes a and c again rather than skipping
        // them.
        fs::remove_all(out);
        const ProgramRun run =
            run_batch(scratch, {"--percent", "50", "--keep-going", "--jobs", jobs, "--output",
                                out.string(), source("a.png"), (sources / "broken.jpg").string(),
                                (sources / "empty.png").string(), (sources / "folder.png").string(),
                                (sources / "pipe.png").string(), source("c.png")});
        EXPECT_EQ(run.exit_code, 1) << jobs;
        EXPECT_EQ(run.out,
                  summary_line(2, out) + outcome_line({{texts::kOutcomeFailedHead, 3,
                                                        texts::kOutcomeFailedTailErrorLines}}));
        EXPECT_EQ(names_in(out), (std::vector<std::string>{"a.png", "c.png"}));
        const std::string in = sources.string();
        // Each line is searched for anywhere, so the check does not depend on the order of the
        // lines.
        for (const std::string& line :
             {"错误：" + in + "/broken.jpg: Unknown image format\n",  // the file named once
              "错误：" + in + "/empty.png: \"" + in + "/empty.png\" is empty\n",
              // A folder is walked for images, never taken for one.
              "pixmerle-batch: " + std::string(cli::texts::kNoImagesInFolder) + in +
                  "/folder.png\n",
              "错误：" + in + "/pipe.png: \"" + in + "/pipe.png\" is not a regular file\n"})
            EXPECT_NE(run.err.find(line), std::string::npos) << line << "\nin\n" << run.err;
    }
}

// The first source in the list owns an output name, whatever the job count, and a later
// one is said on standard error.
TEST_F(CommandLine, FirstSourceWinsASharedOutputName) {
    // a/x.png and b/x.png both map to out/x.png; the earlier, 40 x 30, must win, giving 20 x 15 at
    // 50 %.
    const fs::path a = scratch.make_folder("a");
    const fs::path b = scratch.make_folder("b");
    write_gradient_png(a / "x.png", 40, 30);
    write_gradient_png(b / "x.png", 20, 10);
    write_gradient_png(b / "y.png", 20, 10);
    for (const char* jobs : {"1", "2"}) {
        const fs::path out = scratch.make_folder(std::string("out") + jobs);
        const ProgramRun run = run_batch(
            scratch, {"--percent", "50", "--jobs", jobs, "--output", out.string(),
                      (a / "x.png").string(), (b / "x.png").string(), (b / "y.png").string()});
        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(run.out, summary_line(2, out) + outcome_line({{texts::kOutcomeSkippedHead, 1,
                                                                 texts::kOutcomeSkippedSameName}}));
        EXPECT_EQ(png_size(out / "x.png"), (std::pair<std::uint32_t, std::uint32_t>{20, 15}));
        EXPECT_EQ(run.err, std::string(cli::texts::kSkippedHead) + (b / "x.png").string() +
                               std::string(cli::texts::kSameNameMiddle) + (a / "x.png").string() +
                               std::string(cli::texts::kSameNameTail) + "\n");
    }
}

// Given files that do not exist are said before anything is created, each once.
TEST_F(CommandLine, MissingInputsAreSaidBeforeTheOutputFolderIsMade) {
    // out is only a path: the missing source must end the run with status 1 before the folder is
    // made.
    const fs::path out = scratch / "out";
    const std::string missing = (sources / "missing.png").string();
    const ProgramRun run =
        run_batch(scratch, {"--width", "10", "--output", out.string(), source("a.png"), missing});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "错误：" + missing + ": " + std::string(cli::texts::kNoSuchFile) + "\n");
    EXPECT_FALSE(fs::exists(out));
}

// The same file or folder given twice, by any path, is taken once, as the window's list
// takes it: nothing is skipped for an earlier copy of itself.
TEST_F(CommandLine, TheSameFileOrFolderGivenTwiceIsTakenOnce) {
    // The file is given directly and as sources/./a.png, the folder plain and with a trailing
    // slash; out gets a.png and in/b.png only, with no skip and no error.
    const fs::path out = scratch.make_folder("out");
    const std::string file = source("a.png");
    source("b.png");
    const ProgramRun run =
        run_batch(scratch, {"--width", "10", "--output", out.string(), file, sources.string(),
                            (sources / "." / "a.png").string(), sources.string() + "/"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, summary_line(2, out));
    EXPECT_EQ(run.err, "") << run.err;
    EXPECT_EQ(names_in(out), (std::vector<std::string>{"a.png", "in"}));
    EXPECT_EQ(names_in(out / "in"), std::vector<std::string>{"b.png"});
}

TEST_F(CommandLine, MissingOutputFolderIsCreatedAndSaid) {
    // Two missing levels are created and the creation is said on standard error.
    const fs::path out = scratch / "new" / "deeper";
    const ProgramRun run =
        run_batch(scratch, {"--width", "10", "--output", out.string(), source("a.png")});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "pixmerle-batch: " + std::string(cli::texts::kCreatedOutputFolder) +
                           out.string() + "\n");
    EXPECT_EQ(names_in(out), std::vector<std::string>{"a.png"});

    // A plain file as parent makes the folder impossible to create, so the run exits 1.
    write_text_file(scratch / "plain-file", "x");
    const ProgramRun refused = run_batch(
        scratch,
        {"--width", "10", "--output", (scratch / "plain-file" / "out").string(), source("b.png")});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_TRUE(refused.err.starts_with("错误：Cannot create folder \"")) << refused.err;
}

// An output "folder" that is a plain file is said once, before any image; the plan fails
// each image with the reason.
TEST_F(CommandLine, AnOutputThatIsAFileIsSaidOnceBeforeAnyImage) {
    // The real run fails before any image with one line; the --dry-run plan gives each image a
    // failing line with the same reason, and only its first line is checked.
    write_text_file(scratch / "plain-file", "x");
    const std::string file = source("a.png");
    const std::string folder = (scratch / "plain-file").string();
    const ProgramRun run = run_batch(scratch, {"--width", "10", "--output", folder, file});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "错误：Cannot use folder \"" + folder + "\". It is not a folder.\n");
    const ProgramRun plan =
        run_batch(scratch, {"--dry-run", "--width", "10", "--output", folder, file});
    EXPECT_EQ(plan.exit_code, 1);
    EXPECT_EQ(plan.out.substr(0, plan.out.find('\n')),
              file + ": " + std::string(cli::texts::kPlanFail) + "Cannot use folder \"" + folder +
                  "\". It is not a folder.");
}

// A run removes only what it can prove killed runs left (file_publish_test.cpp): a user's
// file named like its temporary files stays.
TEST_F(CommandLine, FilesThatOnlyLookLikeTemporariesAreLeftAlone) {
    // Both names look like the run's temporary files but no run left them, so both stay beside the
    // new b.png.
    const fs::path out = scratch.make_folder("out");
    write_text_file(out / ".a.png.pixmerle-Qx81Lm", "someone else's");
    write_text_file(out / ".notes.pixmerle-backup", "someone else's");
    const ProgramRun run =
        run_batch(scratch, {"--width", "10", "--output", out.string(), source("b.png")});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(names_in(out), (std::vector<std::string>{".a.png.pixmerle-Qx81Lm",
                                                       ".notes.pixmerle-backup", "b.png"}));
}

// A run needs at least as long as its images; a budget far below one image still runs
// them all, one at a time.
TEST_F(CommandLine, MemoryBudgetBelowOneImageStillWritesEveryImage) {
    // A 1K budget with two jobs still writes all three images.
    const fs::path out = scratch.make_folder("out");
    const ProgramRun run =
        run_batch(scratch, {"--width", "30", "--memory", "1K", "--jobs", "2", "--output",
                            out.string(), source("a.png"), source("b.png"), source("c.png")});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, summary_line(3, out));
}

// Noisy enough that JPEG sizes fall with the quality over the whole range.
std::string noisy_png(const fs::path& folder, const std::string& name, unsigned seed) {
    // A linear congruential generator seeded per file, so each PNG comes out the same on every
    // run; each value is the state's top byte.
    std::uint32_t state = seed;
    const auto next = [&] {
        return static_cast<std::uint8_t>((state = state * 1103515245 + 12345) >> 24);
    };
    write_png(folder / name, 160, 120, [&](int x, int y) {
        // The red channel is x plus up to 31 of noise, wrapping within uint8_t.
        return Rgba{static_cast<std::uint8_t>(x + (next() & 31)), static_cast<std::uint8_t>(y * 2),
                    next(), 255};
    });
    return (folder / name).string();
}

// Four noisy 160 x 120 PNGs at full size into JPEG within 2 KB, with one job and with three: each
// output must meet the limit and match byte for byte.
TEST_F(CommandLine, MaxSizeIsMetAndGivesTheSameBytesWhateverTheJobs) {
    std::vector<std::string> files;
    for (unsigned i = 0; i < 4; ++i)
        files.push_back(noisy_png(sources, "p" + std::to_string(i) + ".png", i));
    const fs::path one = scratch.make_folder("one");
    const fs::path three = scratch.make_folder("three");
    auto arguments_for = [&](const fs::path& out, const char* jobs) {
        std::vector<std::string> arguments{"--percent",  "100",       "--format", "jpg",
                                           "--max-size", "2K",        "--jobs",   jobs,
                                           "--output",   out.string()};
        arguments.insert(arguments.end(), files.begin(), files.end());
        return arguments;
    };
    const ProgramRun first = run_batch(scratch, arguments_for(one, "1"));
    const ProgramRun second = run_batch(scratch, arguments_for(three, "3"));
    EXPECT_EQ(first.exit_code, 0) << first.err;
    EXPECT_EQ(second.exit_code, 0) << second.err;
    ASSERT_EQ(names_in(one).size(), 4u);
    for (const auto& name : names_in(one)) {
        EXPECT_LE(fs::file_size(one / name), 2u * 1024) << name;
        EXPECT_EQ(read_bytes(one / name), read_bytes(three / name)) << name;
    }
    // These photos need smaller dimensions to fit: one line for each says so.
    using std::string;
    // The p0 line must state quality 40 and the 2 KB limit; the new dimensions and the written
    // size match as patterns.
    EXPECT_TRUE(std::regex_search(
        first.err,
        std::regex("/p0\\.png" + string(texts::kReducedTo) + "\\d+ x \\d+" +
                   string(texts::kReducedPixels) + string(texts::kReducedAtQuality) + "40" +
                   string(texts::kReducedToFit) + "2 KB" + string(texts::kReducedWrittenOpen) +
                   "[0-9.]+ KB" + string(texts::kReducedWrittenClose))))
        << first.err;
}

// The smaller sizes a limit steps down to are cut from the same window of the source: the
// blue bands above and below the fill's window never show.
TEST_F(CommandLine, MaxSizeKeepsTheFillsWindowWhenItShrinks) {
    // Rows 0-19 and 100-119 are blue: a 100x50 fill scales 160 x 120 by 0.625 to 100 x 75 and
    // keeps the middle 50 rows, source rows 20 to 99.
    std::uint32_t state = 5;
    write_png(sources / "banded.png", 160, 120, [&](int x, int y) {
        if (y < 20 || y >= 100) return Rgba{0, 0, 255, 255};
        state = state * 1103515245 + 12345;
        return Rgba{255, static_cast<std::uint8_t>(state >> 24), static_cast<std::uint8_t>(x), 255};
    });
    const fs::path out = scratch.make_folder("out");
    const ProgramRun run = run_batch(
        scratch, {"--fill", "100x50", "--format", "jpg", "--max-size", "1K", "--min-quality", "90",
                  "--output", out.string(), (sources / "banded.png").string()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // The whole path, as the error lines have it.
    EXPECT_NE(run.err.find((sources / "banded.png").string() + std::string(texts::kReducedTo)),
              std::string::npos)
        << run.err;
    EXPECT_LE(fs::file_size(out / "banded.jpg"), 1024u);
    const Image written = decode_file(out / "banded.jpg");
    EXPECT_LT(written.width, 100);
    // Smaller than 100 wide but still 2:1, within one pixel.
    EXPECT_NEAR(written.width, 2 * written.height, 1);
    // The first and last rows must be red-dominated, never blue, so each smaller size was cut from
    // the same rows.
    for (const int y : {0, written.height - 1}) {
        const std::uint8_t* pixel =
            written.bgra.data() + 4 * static_cast<std::size_t>(y * written.width);
        EXPECT_GT(pixel[2], 160) << "row " << y;  // red, not the blue band
        EXPECT_LT(pixel[0], 200) << "row " << y;
    }
}

TEST_F(CommandLine, MaxSizeThatNothingMeetsFailsNamingTheFileAndWritesNothing) {
    // 200 bytes is a limit nothing meets for this noisy image: exit 1, the file named, the folder
    // left empty.
    const std::string file = noisy_png(sources, "big.png", 1);
    const fs::path out = scratch.make_folder("out");
    const ProgramRun run = run_batch(
        scratch, {"--percent", "100", "--max-size", "200", "--output", out.string(), file});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("Cannot fit \"big.png\" within 200 bytes: "), std::string::npos)
        << run.err;
    EXPECT_TRUE(names_in(out).empty());
}

// A portable copy keeps config.ini beside itself, as the window does: its presets are the
// command line's.
TEST_F(CommandLine, PresetsComeFromTheConfigFileBesideTheProgram) {
    // The copy reads the config.ini beside it, whose preset "small" sets width 10 and PNG level 0;
    // --output decides the folder, not outputdir.
    const fs::path bin = scratch.make_folder("bin");
    fs::copy_file(PIXMERLE_BATCH_EXE, bin / "pixmerle-batch");
    write_text_file(bin / "config.ini",
                    "[cfg]\noutputdir=/x\n[preset:small]\nwidth=10\npng-level=0\n");
    const std::string file = source("a.png");
    const fs::path out = scratch.make_folder("out");
    const std::string command = (bin / "pixmerle-batch").string() +
                                " --quiet --preset small --output " + out.string() + " " + file +
                                " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // 40 x 30 at width 10 gives 7.5 rows, written as 7.
    EXPECT_EQ(png_size(out / "a.png"), (std::pair<std::uint32_t, std::uint32_t>{10, 7}));
    // Level 0: stored blocks, larger than the pixels.
    EXPECT_GT(fs::file_size(out / "a.png"), 10u * 8 * 3);
    const std::string list =
        (bin / "pixmerle-batch").string() + " --list-presets > " + (scratch / "list.txt").string();
    ASSERT_EQ(std::system(list.c_str()), 0);
    // The listing shows the preset as the options it stands for.
    EXPECT_NE(read_text(scratch / "list.txt").find("small: --width 10 --png-level 0\n"),
              std::string::npos);
}

}  // namespace
}  // namespace pixmerle
