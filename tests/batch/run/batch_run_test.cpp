#include "batch/run/batch_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "batch/batch_texts.h"
#include "batch/run/image_need.h"
#include "batch/sample_files.h"
#include "codecs/open_source.h"
#include "codecs/registry.h"

namespace pixmerle {
namespace {

using namespace testing_files;
using testing::ScratchFolder;
namespace fs = std::filesystem;

// Everything a run told, in order, with the most images it had in progress at once.
class Recorder : public BatchRunListener {
  public:
    void started(std::size_t index) override {
        const std::lock_guard lock(mutex_);
        events.push_back("started " + std::to_string(index));
        started_.insert(index);
        most_in_progress = std::max(most_in_progress, ++in_progress_);
        if (on_started) on_started(index);
    }
    void written(std::size_t index) override { finished("written " + std::to_string(index)); }
    void skipped(std::size_t index, SkipReason reason, std::size_t earlier) override {
        const std::lock_guard lock(mutex_);
        events.push_back((reason == SkipReason::SameNameEarlier ? "same name " : "exists ") +
                         std::to_string(index) + " " + std::to_string(earlier));
        if (reason == SkipReason::OutputExists && started_.count(index)) --in_progress_;
    }
    void failed(std::size_t index, const std::string& message) override {
        finished("failed " + std::to_string(index) + " " + message);
    }
    void abandoned(std::size_t index) override { finished("abandoned " + std::to_string(index)); }
    void progress(std::size_t index, double done) override {
        const std::lock_guard lock(mutex_);
        told[index].push_back(done);
        if (on_progress) on_progress(index, done);
    }

    // The events of one kind ("written", "same name", ...), in order.
    std::vector<std::string> only(const std::string& kind) const {
        std::vector<std::string> picked;
        for (const std::string& event : events)
            if (event.starts_with(kind)) picked.push_back(event);
        return picked;
    }

    std::vector<std::string> events;
    std::map<std::size_t, std::vector<double>> told;  // each image's progress, in order
    int most_in_progress = 0;
    std::function<void(std::size_t)> on_started;
    std::function<void(std::size_t, double)> on_progress;

  private:
    void finished(std::string event) {
        const std::lock_guard lock(mutex_);
        events.push_back(std::move(event));
        --in_progress_;
    }
    std::mutex mutex_;
    int in_progress_ = 0;
    std::set<std::size_t> started_;
};

class BatchRunTest : public ::testing::Test {
  protected:
    ScratchFolder scratch;
    fs::path out = scratch.make_folder("out");

    fs::path source(const fs::path& name, int width = 40, int height = 30) {
        return make_gradient_source(scratch / name, width, height);
    }

    BatchRequest request(std::vector<fs::path> sources, int jobs) {
        return BatchRequest{
            std::move(sources), out.string(), {ResizeMode::Percent, "50", "50"}, jobs};
    }
};

// The first source in the list owns an output name, whatever the worker count.
TEST_F(BatchRunTest, FirstInTheListWinsASharedOutputName) {
    const std::vector<fs::path> sources{source("a/x.png", 40, 30), source("b/x.png", 20, 10),
                                        source("c/y.png"), source("c/x.png", 8, 8),
                                        source("b/y.png", 6, 6)};
    for (const int jobs : {1, 2, 4}) {
        fs::remove_all(out);
        fs::create_directories(out);
        Recorder recorder;
        const BatchRunOutcome outcome = run_batch(request(sources, jobs), recorder);

        EXPECT_EQ(outcome.written, 2) << jobs;
        EXPECT_EQ(outcome.skipped, 3) << jobs;
        EXPECT_FALSE(outcome.stopped);
        EXPECT_EQ(png_size(out / "x.png"), (std::pair<std::uint32_t, std::uint32_t>{20, 15}));
        EXPECT_EQ(png_size(out / "y.png"), (std::pair<std::uint32_t, std::uint32_t>{20, 15}));
        EXPECT_EQ(recorder.only("same name"),
                  (std::vector<std::string>{"same name 1 0", "same name 3 0", "same name 4 2"}))
            << jobs;
    }
}

// The name is looked at before the source is read: an undecodable source whose output
// exists is skipped, not failed.
TEST_F(BatchRunTest, ExistingOutputIsSkippedBeforeItStarts) {
    write_text_file(out / "b.png", "keep");
    write_text_file(scratch / "broken.png", "not an image");
    write_text_file(out / "broken.png", "old");
    Recorder recorder;
    const BatchRunOutcome outcome =
        run_batch(request({source("a.png"), source("b.png"), scratch / "broken.png"}, 1), recorder);
    EXPECT_EQ(outcome.written, 1);
    EXPECT_EQ(outcome.skipped, 2);
    EXPECT_EQ(outcome.failed, 0);
    // A written image is told once its name exists, which may be after later skips.
    EXPECT_EQ(recorder.only("exists"), (std::vector<std::string>{"exists 1 1", "exists 2 2"}));
    EXPECT_EQ(recorder.only("started"), std::vector<std::string>{"started 0"});
    EXPECT_EQ(recorder.only("written"), std::vector<std::string>{"written 0"});
    EXPECT_EQ(read_bytes(out / "b.png"), (Bytes{'k', 'e', 'e', 'p'}));
}

TEST_F(BatchRunTest, FolderTextIsUsedAsGiven) {
    // A separator is added even after one that ends the text: the file still lands inside.
    BatchRequest trailing = request({source("a.png")}, 1);
    trailing.output_dir_text += "/";
    BatchRunListener quiet;
    EXPECT_EQ(run_batch(trailing, quiet).written, 1);
    EXPECT_EQ(names_in(out), std::vector<std::string>{"a.png"});

    // The sources' own folder: every output name is its source, which is never replaced.
    const fs::path b = source("in/b.png");
    const Bytes before = read_bytes(b);
    BatchRequest in_place = request({b}, 1);
    in_place.output_dir_text = b.parent_path().string();
    const BatchRunOutcome outcome = run_batch(in_place, quiet);
    EXPECT_EQ(outcome.written, 0);
    EXPECT_EQ(outcome.skipped, 1);
    EXPECT_EQ(read_bytes(b), before);
    EXPECT_EQ(names_in(b.parent_path()), std::vector<std::string>{"b.png"});
}

TEST_F(BatchRunTest, ExtensionPicksTheWriterWhateverItsCase) {
    const struct {
        const char* name;
        ImageFormat format;
    } cases[] = {
        {"a.PNG", ImageFormat::Png}, {"b.JPG", ImageFormat::Jpeg}, {"c.Jpeg", ImageFormat::Jpeg},
        {"d.GIF", ImageFormat::Gif}, {"e.BMP", ImageFormat::Bmp},  {"f.jpg", ImageFormat::Jpeg},
    };
    std::vector<fs::path> sources;
    for (const auto& c : cases) sources.push_back(source(c.name));
    BatchRunListener quiet;
    EXPECT_EQ(run_batch(request(sources, 2), quiet).written, static_cast<int>(std::size(cases)));
    for (const auto& c : cases)
        EXPECT_EQ(sniff_format(read_bytes(out / c.name)), c.format) << c.name;
}

// BMP pixel data starts at 54, 4 bytes a pixel; the fourth byte is not compared.
std::set<std::uint32_t> bmp_colours(const fs::path& file) {
    const Bytes bytes = read_bytes(file);
    std::set<std::uint32_t> colours;
    for (std::size_t at = 54; at + 3 < bytes.size(); at += 4)
        colours.insert(std::uint32_t{bytes[at]} << 16 | std::uint32_t{bytes[at + 1]} << 8 |
                       bytes[at + 2]);
    return colours;
}

// One worker reuses its raster: a transparent image between two opaque ones comes out
// white, with nothing of the image before it.
TEST_F(BatchRunTest, TransparentAreasComeOutWhiteWithNothingOfThePreviousImage) {
    write_png(scratch / "1.bmp", 30, 30, [](int, int) { return Rgba{0, 0, 0, 255}; });
    write_png(scratch / "2.bmp", 30, 30, [](int, int) { return Rgba{0, 0, 0, 0}; });
    write_png(scratch / "3.bmp", 30, 30, [](int, int) { return Rgba{200, 10, 20, 255}; });
    BatchRunListener quiet;
    EXPECT_EQ(
        run_batch(request({scratch / "1.bmp", scratch / "2.bmp", scratch / "3.bmp"}, 1), quiet)
            .written,
        3);
    const auto bgr = [](std::uint32_t b, std::uint32_t g, std::uint32_t r) {
        return std::set<std::uint32_t>{b << 16 | g << 8 | r};
    };
    EXPECT_EQ(bmp_colours(out / "1.bmp"), bgr(0, 0, 0));
    EXPECT_EQ(bmp_colours(out / "2.bmp"), bgr(255, 255, 255));
    EXPECT_EQ(bmp_colours(out / "3.bmp"), bgr(20, 10, 200));
}

TEST_F(BatchRunTest, FailureStopsNewImagesUnlessKeepGoing) {
    write_text_file(scratch / "broken.png", "not an image");
    const std::vector<fs::path> sources{source("a.png"), scratch / "broken.png", source("c.png")};

    Recorder stopping;
    const BatchRunOutcome stopped = run_batch(request(sources, 1), stopping);
    EXPECT_EQ(stopped.written, 1);
    EXPECT_EQ(stopped.failed, 1);
    EXPECT_TRUE(stopped.stopped);
    ASSERT_TRUE(stopped.first_error);
    EXPECT_NE(stopped.first_error->find("broken.png"), std::string::npos);
    EXPECT_EQ(names_in(out), std::vector<std::string>{"a.png"});

    fs::remove(out / "a.png");
    BatchRequest going = request(sources, 2);
    going.keep_going = true;
    Recorder recorder;
    const BatchRunOutcome outcome = run_batch(going, recorder);
    EXPECT_EQ(outcome.written, 2);
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_FALSE(outcome.stopped);
    EXPECT_EQ(outcome.first_error, stopped.first_error);
    EXPECT_EQ(recorder.only("failed"),
              std::vector<std::string>{"failed 1 " + *stopped.first_error});
    EXPECT_EQ(names_in(out), (std::vector<std::string>{"a.png", "c.png"}));
}

TEST_F(BatchRunTest, UndecodableSourceFailsInEveryMode) {
    write_text_file(scratch / "b.png", "this is no image");
    const std::vector<fs::path> sources{source("a.png"), scratch / "b.png", source("c.png")};
    const ResizeRule rules[] = {{ResizeMode::Percent, "50", "50"},
                                {ResizeMode::Pixels, "10", "10"},
                                {ResizeMode::ByOneSide, "10", "", ChosenSide::Width},
                                {ResizeMode::ByOneSide, "", "10", ChosenSide::Height}};
    for (const ResizeRule& rule : rules) {
        fs::remove_all(out);
        fs::create_directories(out);
        BatchRequest each = request(sources, 1);
        each.rule = rule;
        Recorder recorder;
        const BatchRunOutcome outcome = run_batch(each, recorder);
        ASSERT_EQ(recorder.only("failed").size(), 1u) << rule.width_text << rule.height_text;
        EXPECT_TRUE(recorder.only("failed")[0].starts_with("failed 1 "));
        ASSERT_TRUE(outcome.first_error);
        EXPECT_NE(outcome.first_error->find("b.png"), std::string::npos) << *outcome.first_error;
        EXPECT_EQ(names_in(out), std::vector<std::string>{"a.png"});
    }
}

// What the error box and the command line show after "错误：": the batch's own messages,
// and the writers' failures with the prefix the PNG, JPEG and GIF writers put on them
// (once), whether the PNG is drawn while it is written (two threads) or not.
TEST_F(BatchRunTest, ImageFailuresCarryTheirMessages) {
    const auto first_error = [&](const std::string& name, const ResizeRule& rule,
                                 const std::string& folder, int jobs) {
        BatchRequest one = request({source(name)}, jobs);
        one.rule = rule;
        one.output_dir_text = folder;
        BatchRunListener quiet;
        const BatchRunOutcome outcome = run_batch(one, quiet);
        EXPECT_EQ(outcome.failed, 1) << name;
        return outcome.first_error.value_or("");
    };
    const ResizeRule half{ResizeMode::Percent, "50", "50"};

    EXPECT_EQ(first_error("photo.jxl", half, out.string(), 1),
              std::string(texts::kUnknownExtension) + "\"photo.jxl\"");
    EXPECT_TRUE(
        first_error("a.png", {ResizeMode::Percent, "2000000000", "2000000000"}, out.string(), 1)
            .starts_with(texts::kTargetTooLarge));
    EXPECT_TRUE(names_in(out).empty());

    write_text_file(scratch / "a-file", "");  // an output "folder" that is a plain file
    const std::string cannot_create = "Cannot create file \"" + (scratch / "a-file").string();
    const struct {
        const char* name;
        std::string prefix;
    } writers[] = {{"x.png", "错误："}, {"x.jpg", "错误："}, {"x.gif", "错误："}, {"x.bmp", ""}};
    for (const auto& writer : writers)
        for (const int jobs : {1, 2})
            EXPECT_TRUE(first_error(writer.name, half, (scratch / "a-file").string(), jobs)
                            .starts_with(writer.prefix + cannot_create))
                << writer.name << " " << jobs;
}

// A stop abandons the image in progress between two of its rows, whether it comes while
// the image is drawn or while a writer encodes it, and leaves no file, hidden ones included.
TEST_F(BatchRunTest, StopAbandonsTheImagesInProgressAndLeavesNothing) {
    std::vector<fs::path> sources;
    for (const char* name : {"a.png", "b.png", "c.png", "d.png"})
        sources.push_back(source(name, 400, 300));
    const struct {
        const char* when;
        std::optional<ImageFormat> format;
        double at;  // the share of the image done when the stop comes
    } cases[] = {
        {"at the start", std::nullopt, 0},
        {"while drawn, PNG drawn while written", std::nullopt, 0.2},
        {"while a JPEG is encoded", ImageFormat::Jpeg, 0.6},
        {"while a BMP is encoded", ImageFormat::Bmp, 0.6},
        {"while a GIF is encoded", ImageFormat::Gif, 0.6},
        {"while a TIFF is encoded", ImageFormat::Tiff, 0.6},
        {"while a WebP is encoded", ImageFormat::Webp, 0.6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        std::stop_source stop;
        Recorder recorder;
        recorder.on_started = [&](std::size_t) {
            if (c.at == 0) stop.request_stop();
        };
        recorder.on_progress = [&](std::size_t, double done) {
            if (c.at > 0 && done >= c.at) stop.request_stop();
        };
        BatchRequest stopped = request(sources, 1);
        stopped.image.output_format = c.format;
        const BatchRunOutcome outcome = run_batch(stopped, recorder, stop.get_token());

        EXPECT_EQ(recorder.only("started"), std::vector<std::string>{"started 0"});
        EXPECT_EQ(recorder.only("abandoned"), std::vector<std::string>{"abandoned 0"});
        EXPECT_EQ(outcome.written + outcome.failed + outcome.skipped, 0);
        EXPECT_EQ(outcome.untried, 4);
        EXPECT_TRUE(outcome.stopped);
        EXPECT_EQ(names_in(out), std::vector<std::string>{});
        if (c.at > 0) EXPECT_FALSE(recorder.told[0].empty());
    }
}

// Each image tells how far it is, in small steps, drawn then encoded: every writer
// that encodes row by row (or reports, as libwebp does) ends at the whole image; one that
// encodes in one call (HEIC) at its drawn half.
TEST_F(BatchRunTest, ProgressGrowsInsideEachImage) {
    const fs::path big = source("big.png", 400, 300);
    const struct {
        std::optional<ImageFormat> format;
        double last;
    } cases[] = {{std::nullopt, 1.0},     {ImageFormat::Jpeg, 1.0}, {ImageFormat::Bmp, 1.0},
                 {ImageFormat::Gif, 1.0}, {ImageFormat::Tiff, 1.0}, {ImageFormat::Webp, 1.0},
                 {ImageFormat::Heic, 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format ? extensions_of(*c.format).front() : "png");
        for (const std::string& name : names_in(out)) fs::remove(out / name);
        Recorder recorder;
        BatchRequest run = request({big}, 1);
        run.image.output_format = c.format;
        ASSERT_EQ(run_batch(run, recorder).written, 1);
        const std::vector<double>& told = recorder.told[0];
        ASSERT_GE(told.size(), 20u);  // steps of at most 1/100 of the image
        EXPECT_GT(told.front(), 0.0);
        // Two threads (a PNG drawn while written) may tell a step out of order.
        EXPECT_DOUBLE_EQ(*std::max_element(told.begin(), told.end()), c.last);
    }
}

// With room for one image at a time, no second one starts while one runs, however many
// workers there are; an image larger than the whole budget still runs on its own.
TEST_F(BatchRunTest, MemoryBudgetBoundsTheImagesInProgress) {
    std::vector<fs::path> sources;
    for (const char* name : {"a.png", "b.png", "c.png", "d.png", "e.png", "f.png"})
        sources.push_back(source(name, 500, 400));
    BatchRequest budgeted = request(sources, 4);
    const std::uint64_t need =
        image_need(prepare_image(sources[0], out / "a.png", budgeted.rule, {}));
    ASSERT_GT(need, 250u * 200 * 4);  // at least the working raster at 50 %

    const struct {
        std::uint64_t budget;
        int most;
    } cases[] = {{need + need / 2, 1}, {need / 10, 1}, {2 * need + need / 2, 2}};
    for (const auto& c : cases) {
        fs::remove_all(out);
        fs::create_directories(out);
        budgeted.memory_budget = c.budget;
        Recorder recorder;
        const BatchRunOutcome outcome = run_batch(budgeted, recorder);
        EXPECT_EQ(outcome.written, 6) << c.budget;
        EXPECT_LE(recorder.most_in_progress, c.most) << c.budget;
    }
}

TEST(WorkerCount, BoundedByTheImagesAndTheCores) {
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const struct {
        int jobs;
        std::size_t sources;
        int workers;
    } cases[] = {
        {0, 1000, cores}, {1, 1000, 1}, {3, 2, 2}, {1000, 2000, kMaxWorkersPerCore * cores},
        {0, 0, 0},        {0, 1, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(worker_count(c.jobs, c.sources), c.workers) << c.jobs << " " << c.sources;
}

}  // namespace
}  // namespace pixmerle
