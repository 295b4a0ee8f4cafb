// The stage of a run that names finished outputs, off the workers' path: a worker hands
// over an output once its bytes are written (output_file.h) and goes on with the next
// image, while this stage waits on the disk. Per output, a publishing thread syncs its
// data (several threads at once, so the file system commits their syncs together), then
// gives it its name and reports it. A name never appears before its data is on the disk.
//
// The outputs waiting here are bounded: take() waits while `capacity` of them are taken
// and not yet reported. Whatever ends the process before an output is named leaves
// nothing of it (platform/file_publish.h).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "codecs/output_file.h"
#include "codecs/write_result.h"

namespace pixmerle {

class OutputPublisher {
  public:
    // What became of one output taken for `row`: `result` Written or AlreadyExists, or
    // none and `error` the message of the failure, or `stopped` (the process is ending on
    // a signal: nothing named, no failure). `bytes`: its size (OutputFile::size).
    // `next_name`: Written under a next name, its own having been taken meanwhile.
    struct Named {
        std::size_t row = 0;
        std::uint64_t bytes = 0;
        std::optional<WriteResult> result;
        std::string error;
        bool stopped = false;
        std::optional<std::filesystem::path> next_name;
    };
    // Called on a publishing thread, after the name exists (or the failure), once per
    // output; never two at once.
    using Report = std::function<void(const Named&)>;

    // `threads` (at least 1) sync at once; at most `capacity` (at least 1) outputs wait.
    OutputPublisher(int threads, std::size_t capacity, Report report);
    // finish(), if it was not called.
    ~OutputPublisher();

    OutputPublisher(const OutputPublisher&) = delete;
    OutputPublisher& operator=(const OutputPublisher&) = delete;

    // Takes the finished output of `row`; waits while `capacity` outputs wait. Throws
    // Error when out of memory (the output is removed).
    void take(std::size_t row, OutputFile file);

    // Returns once every output taken has been named and reported; the threads end.
    void finish();

  private:
    struct Waiting {
        std::size_t row;
        OutputFile file;
    };

    void publish_waiting();

    const std::size_t capacity_;
    const Report report_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Waiting> queue_;
    std::size_t waiting_ = 0;  // taken and not yet reported
    bool finishing_ = false;
    std::mutex report_mutex_;
    std::vector<std::jthread> threads_;
};

}  // namespace pixmerle
