/*
 * Tests OutputPublisher, which takes finished outputs by row, names each at its final path on
 * worker threads and reports every row once through a callback. The first constructor argument is
 * the thread count, as the kill test's one-thread comment shows, and the second is how many
 * outputs may be taken and not yet reported. finish() waits for every report. The tests cover
 * naming before the report, refused and failed names, take() blocking when that capacity is full,
 * and what a killed process leaves on disk.
 */
#include "batch/run/output_publisher.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "batch/sample_files.h"
#include "platform/file_publish.h"
#include "platform/termination_signals.h"

namespace pixmerle {
namespace {

using namespace testing_files;
using testing::ScratchFolder;
namespace fs = std::filesystem;

// Builds an output with its bytes already written and ready for take(); only the kill test asks
// for Hidden temporaries.
OutputFile finished_output(const fs::path& name, const std::string& text,
                           TemporaryKind kind = TemporaryKind::Automatic) {
    OutputFile file(name, ImageWork::unwatched(), kind);
    file.write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    return file;
}

std::string text_of(const fs::path& file) {
    const Bytes bytes = read_bytes(file);
    return {bytes.begin(), bytes.end()};
}

// Every output is named with its bytes and reported once, after its name exists; a
// taken name and a failed link are reported as such.
TEST(OutputPublisher, NamesEachOutputBeforeItIsReported) {
    // Twenty rows get fresh names, row 20 aims at a name that already exists and row 21 aims at a
    // folder removed before take().
    ScratchFolder scratch;
    const fs::path out = scratch.make_folder("out");
    const fs::path gone = scratch.make_folder("gone");
    std::ofstream(out / "taken.txt") << "first";
    std::map<std::size_t, OutputPublisher::Named> reports;
    std::map<std::size_t, bool> existed;
    std::mutex mutex;
    {
        // The callback runs on worker threads, so the maps are guarded, and each call records
        // whether the named file already exists when its report arrives.
        OutputPublisher publisher(3, 2, [&](const OutputPublisher::Named& named) {
            const std::lock_guard lock(mutex);
            EXPECT_FALSE(reports.contains(named.row)) << named.row;
            reports[named.row] = named;
            existed[named.row] = fs::exists(out / (std::to_string(named.row) + ".txt"));
        });
        for (std::size_t row = 0; row < 20; ++row)
            publisher.take(row, finished_output(out / (std::to_string(row) + ".txt"),
                                                "bytes of " + std::to_string(row)));
        publisher.take(20, finished_output(out / "taken.txt", "second"));
        OutputFile lost = finished_output(gone / "a.txt", "x");
        fs::remove(gone);  // an unnamed file keeps no folder alive
        publisher.take(21, std::move(lost));
        // finish() returns only after all reports, so the size check here sees every row and no
        // callback is still running.
        publisher.finish();
        EXPECT_EQ(reports.size(), 22u);
    }
    for (std::size_t row = 0; row < 20; ++row) {
        EXPECT_EQ(reports[row].result, WriteResult::Written) << row;
        EXPECT_TRUE(existed[row]) << row;
        EXPECT_EQ(text_of(out / (std::to_string(row) + ".txt")), "bytes of " + std::to_string(row));
        EXPECT_EQ(reports[row].bytes, ("bytes of " + std::to_string(row)).size());
    }
    EXPECT_EQ(reports[20].result, WriteResult::AlreadyExists);
    EXPECT_EQ(text_of(out / "taken.txt"), "first");
    // A failed result converts to false, and the error text carries the path that could not be
    // created.
    EXPECT_FALSE(reports[21].result);
    EXPECT_TRUE(reports[21].error.starts_with("Cannot create file")) << reports[21].error;
    EXPECT_NE(reports[21].error.find("a.txt"), std::string::npos) << reports[21].error;
    // Twenty rows plus the untouched taken.txt make 21, so neither a temporary nor a second copy
    // of taken.txt is left.
    EXPECT_EQ(names_in(out).size(), 21u);
}

// take() waits while `capacity` outputs are taken and not yet reported.
TEST(OutputPublisher, TakeWaitsForRoom) {
    ScratchFolder scratch;
    std::atomic<bool> release = false;
    std::atomic<int> reported = 0;
    // With one thread, the spinning callback holds the worker in row 0's report until release is
    // set.
    OutputPublisher publisher(1, 2, [&](const OutputPublisher::Named&) {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++reported;
    });
    // Both takes return because capacity 2 admits two unreported outputs.
    publisher.take(0, finished_output(scratch / "0", "a"));
    publisher.take(1, finished_output(scratch / "1", "b"));
    std::atomic<bool> third_taken = false;
    // The third take has no room until a report completes, so it runs on its own thread.
    std::jthread taker([&] {
        publisher.take(2, finished_output(scratch / "2", "c"));
        third_taken = true;
    });
    // Fifty milliseconds gives a take that wrongly returned time to set the flag.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(third_taken);
    release = true;
    taker.join();
    EXPECT_TRUE(third_taken);
    publisher.finish();
    EXPECT_EQ(reported, 3);
}

// A process killed while outputs wait to be named leaves none of them: on a termination
// signal it removes them itself; after SIGKILL the next run's cleanup does. What was named
// is whole.
TEST(OutputPublisher, KilledWhileOutputsWaitLeavesOnlyNamedOnes) {
    // The same scenario runs once with a signal the child can handle and once with one it cannot.
    for (const int signal : {SIGTERM, SIGKILL}) {
        ScratchFolder scratch;
        const fs::path out = scratch.make_folder("out");
        // The pipe lets the parent wait until the child has handed over all five outputs.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            end_cleanly_on_termination_signals();
            // One thread, held in its first report: the later outputs wait unnamed.
            OutputPublisher publisher(1, 8, [](const OutputPublisher::Named&) { ::pause(); });
            for (int row = 0; row < 5; ++row)
                publisher.take(static_cast<std::size_t>(row),
                               finished_output(out / (std::to_string(row) + ".png"),
                                               std::string(100000, 'x'), TemporaryKind::Hidden));
            // The child exits with status 1 if it cannot signal readiness.
            if (::write(ready[1], "r", 1) != 1) ::_exit(1);
            ::pause();
            ::_exit(0);
        }
        char byte = 0;
        // The read blocks until the child has taken all five outputs.
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
        EXPECT_GE(names_in(out).size(), 5u);  // the outputs wait in hidden files
        ::kill(child, signal);
        int status = 0;
        ::waitpid(child, &status, 0);
        // SIGKILL cannot be caught, so the hidden temporaries are removed here as a later run
        // would.
        if (signal == SIGKILL) remove_stale_temporaries(out);
        const std::vector<std::string> left = names_in(out);
        // The worker may or may not have named row 0 before the kill, so zero or one file is left,
        // and it must be 0.png with all its bytes.
        EXPECT_LE(left.size(), 1u) << signal;
        for (const std::string& name : left) {
            EXPECT_EQ(name, "0.png") << signal;
            EXPECT_EQ(text_of(out / name), std::string(100000, 'x'));
        }
    }
}

}  // namespace
}  // namespace pixmerle
