// A run of large PNGs killed at varied moments leaves only complete images, each the same
// as a clean run writes, and nothing else (hidden files included); a re-run completes the
// set.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "cli/batch_program.h"

namespace pixmerle {
namespace {

using namespace testing_files;
using testing::ScratchFolder;
namespace fs = std::filesystem;

// Every name in `folder`, hidden ones included, with its bytes.
std::map<std::string, Bytes> contents_of(const fs::path& folder) {
    std::map<std::string, Bytes> contents;
    for (const auto& entry : fs::directory_iterator(folder))
        contents[entry.path().filename().string()] = read_bytes(entry.path());
    return contents;
}

class InterruptedRun : public ::testing::Test {
  protected:
    ScratchFolder scratch;
    std::vector<std::string> files;

    void SetUp() override {
        const fs::path in = scratch.make_folder("in");
        // Noise keeps the PNG writer busy, so a signal lands while images are in progress.
        for (int i = 0; i < 4; ++i) {
            const fs::path file = in / ("big" + std::to_string(i) + ".png");
            write_noise_png(file, 700, 700, static_cast<std::uint32_t>(i));
            files.push_back(file.string());
        }
    }

    std::vector<std::string> arguments(const fs::path& out) const {
        std::vector<std::string> all{"--percent", "100",      "--jobs",    "2",
                                     "--quiet",   "--output", out.string()};
        all.insert(all.end(), files.begin(), files.end());
        return all;
    }
};

TEST_F(InterruptedRun, LeavesOnlyCompleteImagesAndARerunCompletesTheSet) {
    const fs::path clean_out = scratch.make_folder("clean");
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(run_batch(scratch, arguments(clean_out)).exit_code, 0);
    const auto clean_time = std::chrono::steady_clock::now() - started;
    const std::map<std::string, Bytes> complete = contents_of(clean_out);
    ASSERT_EQ(complete.size(), files.size());

    const struct {
        int signal;
        double moment;  // of the clean run's time
    } kills[] = {{SIGKILL, 0.15}, {SIGTERM, 0.3}, {SIGINT, 0.45},
                 {SIGKILL, 0.55}, {SIGHUP, 0.7},  {SIGKILL, 0.85}};
    int index = 0;
    for (const auto& kill : kills) {
        const fs::path out = scratch.make_folder("out" + std::to_string(index++));
        StartedBatch batch(scratch, arguments(out));
        ASSERT_TRUE(batch.started());
        ASSERT_TRUE(batch.wait_until_signals_are_handled());
        std::this_thread::sleep_for(
            std::chrono::duration_cast<std::chrono::microseconds>(clean_time * kill.moment));
        batch.signal(kill.signal);
        const ProgramRun run = batch.wait();
        if (kill.signal != SIGKILL)
            EXPECT_TRUE(run.exit_code == 128 + kill.signal || run.exit_code == 0)
                << run.exit_code << " signal " << run.signal << run.err;
        else
            EXPECT_TRUE(run.signal == SIGKILL || run.exit_code == 0) << run.exit_code;

        for (const auto& [name, bytes] : contents_of(out)) {
            ASSERT_TRUE(complete.contains(name)) << name << " left by signal " << kill.signal;
            EXPECT_TRUE(bytes == complete.at(name)) << name << " is not complete";
        }
        ASSERT_EQ(run_batch(scratch, arguments(out)).exit_code, 0);
        EXPECT_TRUE(contents_of(out) == complete) << "re-run after signal " << kill.signal;
    }
}

}  // namespace
}  // namespace pixmerle
