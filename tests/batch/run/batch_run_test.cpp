#include "batch/run/batch_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include "batch/run/image_need.h"
#include "batch/sample_files.h"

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

    // The events of one kind ("written", "same name", ...), in order.
    std::vector<std::string> only(const std::string& kind) const {
        std::vector<std::string> picked;
        for (const std::string& event : events)
            if (event.starts_with(kind)) picked.push_back(event);
        return picked;
    }

    std::vector<std::string> events;
    int most_in_progress = 0;
    std::function<void(std::size_t)> on_started;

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
        fs::create_directories((scratch / name).parent_path());
        write_gradient_png(scratch / name, width, height);
        return scratch / name;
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

TEST_F(BatchRunTest, ExistingOutputIsSkippedBeforeItStarts) {
    write_text_file(out / "b.png", "keep");
    Recorder recorder;
    const BatchRunOutcome outcome =
        run_batch(request({source("a.png"), source("b.png")}, 1), recorder);
    EXPECT_EQ(outcome.written, 1);
    EXPECT_EQ(outcome.skipped, 1);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"started 0", "written 0", "exists 1 1"}));
    EXPECT_EQ(read_bytes(out / "b.png"), (Bytes{'k', 'e', 'e', 'p'}));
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

TEST_F(BatchRunTest, StopLetsTheImagesInProgressFinish) {
    std::vector<fs::path> sources;
    for (const char* name : {"a.png", "b.png", "c.png", "d.png"}) sources.push_back(source(name));
    std::stop_source stop;
    Recorder recorder;
    recorder.on_started = [&](std::size_t) { stop.request_stop(); };

    const BatchRunOutcome outcome = run_batch(request(sources, 1), recorder, stop.get_token());

    EXPECT_EQ(recorder.events, (std::vector<std::string>{"started 0", "written 0"}));
    EXPECT_EQ(outcome.written, 1);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(names_in(out), std::vector<std::string>{"a.png"});
}

// With room for one image at a time, no second one starts while one runs, however many
// workers there are; an image larger than the whole budget still runs on its own.
TEST_F(BatchRunTest, MemoryBudgetBoundsTheImagesInProgress) {
    std::vector<fs::path> sources;
    for (const char* name : {"a.png", "b.png", "c.png", "d.png", "e.png", "f.png"})
        sources.push_back(source(name, 500, 400));
    BatchRequest budgeted = request(sources, 4);
    const std::uint64_t need =
        image_need(prepare_image(sources[0], out / "a.png", budgeted.rule, std::nullopt));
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
