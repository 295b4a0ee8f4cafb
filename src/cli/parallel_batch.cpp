/*
 * Hands files to workers through a shared atomic index, so each file is taken by exactly one
 * worker, in no fixed order. Each worker resizes its files through one reused Raster and reports
 * each finish under a mutex, which keeps the done and written counts and the progress calls one at
 * a time. A caught Error or bad_alloc keeps the first message and sets the stop flag. Workers
 * check that flag only before taking the next file, so images already started still finish.
 * run_parallel_batch joins every thread before it reads the outcome.
 */
#include "cli/parallel_batch.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "batch/resize_image_file.h"
#include "batch/writer_threads.h"
#include "imaging/error.h"
#include "imaging/raster.h"

namespace pixmerle::cli {
namespace {

class SharedRun {
  public:
    SharedRun(std::span<const std::filesystem::path> files, std::string_view output_dir_text,
              const ResizeRule& rule, const ProgressReport& progress, int threads_per_worker)
        : files_(files),
          output_dir_text_(output_dir_text),
          rule_(rule),
          progress_(progress),
          threads_per_worker_(threads_per_worker) {}

    void work() {
        try {
            const WriterThreadsScope writer_threads(threads_per_worker_);
            Raster raster;
            while (!stopped_.load()) {
                // fetch_add gives each index out once. Once past the end, every later call also
                // returns an index at or beyond the size, so each worker leaves.
                const std::size_t index = next_.fetch_add(1);
                if (index >= files_.size()) return;
                finished(files_[index],
                         resize_image_file(files_[index], output_dir_text_, rule_, raster));
            }
        } catch (const Error& e) {
            fail(e.what());
        } catch (const std::bad_alloc&) {
            fail(kOutOfResources);
        }
    }

    ParallelOutcome outcome() const { return {written_, error_}; }

  private:
    void finished(const std::filesystem::path& file, ImageOutcome outcome) {
        const std::lock_guard lock(mutex_);
        ++done_;
        if (outcome == ImageOutcome::Written) ++written_;
        if (progress_) progress_(done_, static_cast<int>(files_.size()), file);
    }

    void fail(const char* message) {
        const std::lock_guard lock(mutex_);
        // Only the first message is kept; a later failure still sets the stop flag.
        if (!error_) error_ = message;
        stopped_.store(true);
    }

    std::span<const std::filesystem::path> files_;
    std::string_view output_dir_text_;
    const ResizeRule& rule_;
    const ProgressReport& progress_;
    int threads_per_worker_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> stopped_{false};
    std::mutex mutex_;
    int done_ = 0;
    int written_ = 0;
    std::optional<std::string> error_;
};

}  // namespace

ParallelOutcome run_parallel_batch(std::span<const std::filesystem::path> files,
                                   std::string_view output_dir_text, const ResizeRule& rule,
                                   int jobs, const ProgressReport& progress) {
    const int thread_count = std::max(jobs, 1);
    // Example: jobs 8 with 3 files gives 3 workers and 8/3 = 2 threads per worker. Jobs 4 with 10
    // files gives 4 workers and 1 each. No files still gives one worker, which returns at once.
    const std::size_t workers =
        std::min(static_cast<std::size_t>(thread_count), std::max<std::size_t>(files.size(), 1));
    // Threads the files leave idle go to the writers; with more files than threads, none.
    SharedRun run(files, output_dir_text, rule, progress,
                  std::max(1, thread_count / static_cast<int>(workers)));
    {
        std::vector<std::jthread> threads;
        // workers is at least 1, so workers - 1 cannot wrap around.
        threads.reserve(workers - 1);
        for (std::size_t i = 1; i < workers; ++i) threads.emplace_back([&run] { run.work(); });
        run.work();  // this thread is a worker too
    }
    // The jthreads joined when the block closed, so the counts read here are final.
    return run.outcome();
}

}  // namespace pixmerle::cli
