/*
 * A bounded hand-off queue guarded by one mutex and one condition variable. take() blocks until
 * fewer than capacity outputs are outstanding, appends one, and wakes the publishing threads. Each
 * thread pops one output, syncs and links it with the lock released, reports it under a separate
 * report mutex, and only then frees its slot. finish() sets the flag and destroys the jthreads,
 * whose joins return only after the queue is drained.
 */
#include "batch/run/output_publisher.h"

#include <algorithm>
#include <utility>

#include "base/error.h"

namespace pixmerle {

OutputPublisher::OutputPublisher(int threads, std::size_t capacity, Report report)
    : capacity_(std::max<std::size_t>(1, capacity)), report_(std::move(report)) {
    const int count = std::max(1, threads);
    threads_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) threads_.emplace_back([this] { publish_waiting(); });
}

OutputPublisher::~OutputPublisher() { finish(); }

void OutputPublisher::take(std::size_t row, OutputFile file) {
    std::unique_lock lock(mutex_);
    // The count, not the queue's length, bounds the wait: an output popped but still syncing keeps
    // its slot until it is reported.
    changed_.wait(lock, [this] { return waiting_ < capacity_; });
    allocation_failure_as_error([&] { queue_.push_back({row, std::move(file)}); });
    ++waiting_;
    changed_.notify_all();
}

void OutputPublisher::finish() {
    {
        const std::lock_guard lock(mutex_);
        finishing_ = true;
        changed_.notify_all();
    }
    threads_.clear();  // joins them once the queue is empty
}

void OutputPublisher::publish_waiting() {
    for (;;) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !queue_.empty() || finishing_; });
        // Checked after the wait, so a finishing thread keeps draining queued outputs and returns
        // only once the queue is empty.
        if (queue_.empty()) return;
        Waiting output = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();

        Named named;
        named.row = output.row;
        named.bytes = output.file.size();
        try {
            named.result = allocation_failure_as_error([&] {
                const WriteResult result = output.file.sync_and_link();
                if (result == WriteResult::Written && output.file.took_next_name())
                    named.next_name = output.file.final_path();
                return result;
            });
        } catch (const Error& e) {
            named.error = e.what();
        } catch (const WorkStopped&) {
            named.stopped = true;
        }
        {
            const std::lock_guard reporting(report_mutex_);
            report_(named);
        }

        lock.lock();
        --waiting_;
        changed_.notify_all();
    }
}

}  // namespace pixmerle
