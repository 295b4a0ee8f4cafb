/*
 * Tests SaveImage, the batch run that reads each listed row through a BatchHost, resizes it by the
 * host's current rule and writes it under the host's folder text. A fake host supplies rows, rules
 * and the folder and records the rows marked done. The tests check counts, sizes, formats, skipped
 * names, stop requests, and the exact error each failure ends the run with. The last test checks
 * the wording and line breaks of batch_summary_text.
 */
#include "batch/run/save_image.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <set>

#include "base/error.h"
#include "batch/batch_texts.h"
#include "batch/sample_files.h"

namespace pixmerle {
namespace {

using namespace testing_files;
using testing::ScratchFolder;
namespace fs = std::filesystem;

// Stands in for the window: rows, the rule and the folder as its controls would hold them.
class FakeHost : public BatchHost {
  public:
    // Row paths by index; a row past the end makes row_path throw, which stands for a list row
    // removed during the run.
    std::vector<fs::path> rows;
    std::string folder;
    // By default every image is halved, so a 40x30 source becomes 20x15.
    std::function<ResizeRule(int image)> rule_for_image = [](int) {
        return ResizeRule{ResizeMode::Percent, "50", "50"};
    };
    int stop_before_image = -1;  // stop_requested() turns true once this many images began
    // Rows passed to mark_done, in call order.
    std::vector<int> done;

    void process_pending_events() override { ++events_; }
    // Each process_pending_events call counts as one image begun; with stop_before_image 1, the
    // count reaches 2 at the second image and stop turns true.
    bool stop_requested() override { return stop_before_image >= 0 && events_ > stop_before_image; }
    fs::path row_path(int row) override {
        if (row >= static_cast<int>(rows.size()))
            throw Error("List row " + std::to_string(row) + " no longer exists");
        return rows[static_cast<std::size_t>(row)];
    }
    // events_ minus one gives the index of the image that began last, so rule_for_image can give
    // each image its own rule.
    ResizeRule current_rule() override { return rule_for_image(events_ - 1); }
    std::string output_dir_text() override { return folder; }
    void mark_done(int row) override { done.push_back(row); }

  private:
    int events_ = 0;
};

class SaveImageTest : public ::testing::Test {
  protected:
    ScratchFolder scratch;
    fs::path sources = scratch.make_folder("in");
    fs::path outputs = scratch.make_folder("out");
    FakeHost host;

    // Writes a gradient PNG of the given size under the sources folder and returns its path.
    fs::path source(const std::string& name, int width = 40, int height = 30) {
        write_gradient_png(sources / name, width, height);
        return sources / name;
    }
    void add_rows(std::initializer_list<std::string> names) {
        for (const auto& name : names) host.rows.push_back(source(name));
    }
    // SaveImage's error message, or a failure when it completes.
    std::string run_expecting_error(int qty) {
        try {
            SaveImage(qty, host);
        } catch (const Error& e) {
            return e.what();
        }
        ADD_FAILURE() << "the run completed";
        return {};
    }
};

TEST_F(SaveImageTest, WritesEachImageAtTheRuleSizeAndSkipsTakenNames) {
    add_rows({"a.png", "b.png", "c.png"});
    // b.png already exists in the output folder, so row 1 is skipped, left unmarked and not
    // counted.
    write_text_file(outputs / "b.png", "keep me");
    host.folder = outputs.string();

    const BatchOutcome outcome = SaveImage(3, host);

    EXPECT_EQ(outcome.written, 2);
    EXPECT_FALSE(outcome.stopped);
    EXPECT_EQ(host.done, (std::vector<int>{0, 2}));
    EXPECT_EQ(png_size(outputs / "a.png"), std::make_pair(20u, 15u));
    EXPECT_EQ(png_size(outputs / "c.png"), std::make_pair(20u, 15u));
    const auto kept = read_bytes(outputs / "b.png");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep me");
    EXPECT_EQ(names_in(outputs),
              (std::vector<std::string>{"a.png", "b.png", "c.png"}));  // no temporaries left
}

TEST_F(SaveImageTest, OutputFolderEqualToTheSourceFolderWritesNothing) {
    add_rows({"a.png", "b.png"});
    const auto before = read_bytes(sources / "a.png");
    // Output and source folders are the same, so nothing is written and no row is marked.
    host.folder = sources.string();

    EXPECT_EQ(SaveImage(2, host).written, 0);
    EXPECT_TRUE(host.done.empty());
    EXPECT_EQ(read_bytes(sources / "a.png"), before);
}

TEST_F(SaveImageTest, FolderTextIsUsedUnchangedWithASeparatorAdded) {
    add_rows({"a.png"});
    // With a separator already at the end, adding one more gives a doubled separator, which still
    // resolves to the same folder.
    host.folder = outputs.string() + "/";  // the separator is added even so
    EXPECT_EQ(SaveImage(1, host).written, 1);
    EXPECT_TRUE(fs::exists(outputs / "a.png"));
}

TEST_F(SaveImageTest, RuleIsReadAfreshForEveryImage) {
    add_rows({"a.png", "b.png"});
    host.folder = outputs.string();
    // Image 0 gets an exact 7x9; image 1 keeps its aspect at height 12, so 40x30 becomes 16x12.
    host.rule_for_image = [](int image) {
        return image == 0 ? ResizeRule{ResizeMode::Pixels, "7", "9"}
                          : ResizeRule{ResizeMode::ByOneSide, "", "12", ChosenSide::Height};
    };
    SaveImage(2, host);
    EXPECT_EQ(png_size(outputs / "a.png"), std::make_pair(7u, 9u));
    EXPECT_EQ(png_size(outputs / "b.png"), std::make_pair(16u, 12u));
}

TEST_F(SaveImageTest, ExtensionPicksTheFormatWhateverItsCase) {
    // Each output must begin with its format's signature bytes; mixed and upper case extensions
    // pick the same formats as lower case.
    const struct {
        const char* name;
        std::string magic;
    } cases[] = {
        {"a.PNG", "\x89PNG"}, {"b.JPG", "\xFF\xD8\xFF"}, {"c.Jpeg", "\xFF\xD8\xFF"},
        {"d.GIF", "GIF87a"},  {"e.BMP", "BM"},           {"f.jpg", "\xFF\xD8\xFF"},
    };
    for (const auto& c : cases) host.rows.push_back(source(c.name));
    host.folder = outputs.string();

    EXPECT_EQ(SaveImage(static_cast<int>(host.rows.size()), host).written,
              static_cast<int>(std::size(cases)));
    for (const auto& c : cases) {
        const auto bytes = read_bytes(outputs / c.name);
        // Only as many bytes as the file holds are compared, so a short file fails the comparison
        // and is not read past its end.
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + static_cast<long>(std::min(
                                                                 bytes.size(), c.magic.size()))),
                  c.magic)
            << c.name;
    }
}

// BMP pixel data starts at 54, 4 bytes a pixel; the fourth byte is not compared.
void expect_every_bmp_pixel(const fs::path& file, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    // Each pixel's first three bytes are packed into one number, and the set must hold exactly one
    // colour.
    const auto bytes = read_bytes(file);
    ASSERT_GT(bytes.size(), 54u);
    std::set<std::uint32_t> colours;
    // The at + 3 bound keeps all four bytes of the last pixel inside the file.
    for (std::size_t at = 54; at + 3 < bytes.size(); at += 4) {
        colours.insert(std::uint32_t{bytes[at]} << 16 | std::uint32_t{bytes[at + 1]} << 8 |
                       bytes[at + 2]);
    }
    EXPECT_EQ(colours,
              (std::set<std::uint32_t>{std::uint32_t{b} << 16 | std::uint32_t{g} << 8 | r}))
        << file;
}

TEST_F(SaveImageTest, TransparentAreasComeOutWhiteWithNothingOfThePreviousImage) {
    // The .bmp names make every output a BMP; the opaque black image comes first, so leftover
    // pixels would show in the transparent one after it.
    write_png(sources / "1.bmp", 30, 30, [](int, int) { return Rgba{0, 0, 0, 255}; });
    write_png(sources / "2.bmp", 30, 30, [](int, int) { return Rgba{0, 0, 0, 0}; });
    write_png(sources / "3.bmp", 30, 30, [](int, int) { return Rgba{200, 10, 20, 255}; });
    host.rows = {sources / "1.bmp", sources / "2.bmp", sources / "3.bmp"};
    host.folder = outputs.string();

    EXPECT_EQ(SaveImage(3, host).written, 3);
    expect_every_bmp_pixel(outputs / "1.bmp", 0, 0, 0);
    expect_every_bmp_pixel(outputs / "2.bmp", 255, 255, 255);
    // Bytes are compared in blue, green, red order, so red 200, green 10, blue 20 is expected as
    // 20, 10, 200.
    expect_every_bmp_pixel(outputs / "3.bmp", 20, 10, 200);
}

TEST_F(SaveImageTest, UndecodableSourceStopsTheRunInEveryMode) {
    // Every resize mode is tried, so each way of working out a size must still stop on the bad
    // source.
    const ResizeRule rules[] = {{ResizeMode::Percent, "50", "50"},
                                {ResizeMode::Pixels, "10", "10"},
                                {ResizeMode::ByOneSide, "10", "", ChosenSide::Width},
                                {ResizeMode::ByOneSide, "", "10", ChosenSide::Height}};
    host.rows = {source("a.png"), sources / "b.png", source("c.png")};
    write_text_file(sources / "b.png", "this is no image");
    host.folder = outputs.string();
    for (const ResizeRule& rule : rules) {
        // Outputs and the done list are reset, so each mode starts from an empty folder.
        fs::remove_all(outputs);
        fs::create_directory(outputs);
        host.done.clear();
        host.rule_for_image = [rule](int) { return rule; };

        const std::string message = run_expecting_error(3);

        EXPECT_NE(message.find("b.png"), std::string::npos) << message;
        // The run stops at row 1: only a.png is written and c.png is never reached.
        EXPECT_EQ(host.done, std::vector<int>{0});
        EXPECT_EQ(names_in(outputs), std::vector<std::string>{"a.png"});
    }
}

TEST_F(SaveImageTest, TakenNameIsSkippedBeforeTheSourceIsRead) {
    host.rows = {sources / "broken.png"};
    write_text_file(sources / "broken.png", "not an image");
    write_text_file(outputs / "broken.png", "old");
    host.folder = outputs.string();
    // An undecodable source would throw as in the test above, so a result of 0 with no error means
    // the taken name was checked before reading.
    EXPECT_EQ(SaveImage(1, host).written, 0);
}

TEST_F(SaveImageTest, WriteFailuresKeepTheirWritersPrefix) {
    // Creating a file inside a plain file fails for every format.
    write_text_file(scratch / "a-file", "");  // an output "folder" that is a plain file
    host.folder = (scratch / "a-file").string();
    const struct {
        const char* name;
        // The PNG, JPEG and GIF cases expect the error prefix twice and BMP once; the second check
        // makes sure no further prefix follows.
        std::string shown_prefix;  // what the error box shows: "错误：" + message
    } cases[] = {
        {"x.png", "错误：错误：Cannot create file \""},
        {"x.jpg", "错误：错误：Cannot create file \""},
        {"x.gif", "错误：错误：Cannot create file \""},
        {"x.bmp", "错误：Cannot create file \""},
    };
    for (const auto& c : cases) {
        host.rows = {source(c.name)};
        const std::string shown = std::string(kErrorPrefix) + run_expecting_error(1);
        // rfind from position 0 returning 0 means the text starts with the expected prefix.
        EXPECT_EQ(shown.rfind(c.shown_prefix, 0), 0u) << shown;
        EXPECT_EQ(shown.rfind(c.shown_prefix + "错误：", 0), std::string::npos) << shown;
    }
}

TEST_F(SaveImageTest, UnknownExtensionIsAnErrorNamingTheFile) {
    add_rows({"a.png", "photo.jxl", "c.png"});
    host.folder = outputs.string();
    // The message is the unknown-extension text followed by the quoted file name, and rows before
    // it stay written and marked.
    EXPECT_EQ(run_expecting_error(3), std::string(texts::kUnknownExtension) + "\"photo.jxl\"");
    EXPECT_EQ(host.done, std::vector<int>{0});
    EXPECT_EQ(names_in(outputs), std::vector<std::string>{"a.png"});
}

TEST_F(SaveImageTest, OversizedTargetIsAnOrderlyError) {
    add_rows({"a.png"});
    host.folder = outputs.string();
    host.rule_for_image = [](int) {
        // A two-billion percent rule must end in the target-too-large error before any file is
        // created.
        return ResizeRule{ResizeMode::Percent, "2000000000", "2000000000"};
    };
    EXPECT_EQ(run_expecting_error(1).rfind(texts::kTargetTooLarge, 0), 0u);
    EXPECT_TRUE(names_in(outputs).empty());
}

TEST_F(SaveImageTest, VanishedRowEndsTheRunWithAnOrdinaryError) {
    add_rows({"a.png", "b.png"});
    host.folder = outputs.string();
    // Three rows are asked for but two exist; the host's own message ends the run after rows 0 and
    // 1 are done.
    EXPECT_EQ(run_expecting_error(3), "List row 2 no longer exists");
    EXPECT_EQ(host.done, (std::vector<int>{0, 1}));
}

TEST_F(SaveImageTest, FailedAllocationEndsTheRunWithAnOrdinaryError) {
    add_rows({"a.png"});
    host.folder = outputs.string();
    // A bad_alloc from reading the rule reaches the caller as an Error with the out-of-resources
    // text.
    host.rule_for_image = [](int) -> ResizeRule { throw std::bad_alloc(); };
    EXPECT_EQ(run_expecting_error(1), kOutOfResources);
}

TEST_F(SaveImageTest, StopRequestEndsTheRunAfterTheCurrentImage) {
    add_rows({"a.png", "b.png", "c.png"});
    host.folder = outputs.string();
    // The second image begins with events_ at 2, above 1, so the run ends stopped with only a.png
    // written.
    host.stop_before_image = 1;

    const BatchOutcome outcome = SaveImage(3, host);

    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(outcome.written, 1);
    EXPECT_EQ(names_in(outputs), std::vector<std::string>{"a.png"});
}

TEST(BatchSummary, TextWithItsLineBreaks) {
    // Each break is written as a "\n\r" pair, and the count and the folder text are inserted as
    // given.
    EXPECT_EQ(batch_summary_text(2, "D:\\out"),
              "已成功修改 2 "
              "张图片的大小\n\r\n\r修改后的图片所在路径：D:"
              "\\out\n\r\n\r注意：已存在同名文件会跳过，忽略修改出。");
    // With a count of zero the text has the same form; only its start is checked here.
    EXPECT_TRUE(batch_summary_text(0, "/o").starts_with(
        "已成功修改 0 张图片的大小\n\r\n\r修改后的图片所在路径：/o\n\r"));
}

}  // namespace
}  // namespace pixmerle
