/*
 * Runs the request's images on a pool of worker threads started from one driver thread, and
 * reports each row through queued signals. Workers take indices from one shared counter, so each
 * file is done once. The first error stops every worker from taking another image.
 */
#include "ui/batch_run.h"

#include <algorithm>
#include <mutex>
#include <new>

#include "batch/resize_image_file.h"
#include "imaging/error.h"
#include "imaging/raster.h"

namespace pixmerle::ui {

BatchRun::BatchRun(RunRequest request, QObject* parent)
    : QObject(parent), request_(std::move(request)) {}

BatchRun::~BatchRun() {
    stop();
    // Joining here waits for drive, and drive in turn waits for all its workers.
    if (driver_.joinable()) driver_.join();
}

void BatchRun::start() {
    driver_ = std::jthread([this] { drive(); });
}

void BatchRun::stop() { stop_requested_.store(true); }

void BatchRun::drive() {
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    RunOutcome outcome;
    const auto report = [this](int index, RowOutcome row, QString error) {
        QMetaObject::invokeMethod(
            this, [this, index, row, error] { emit imageDone(index, row, error); },
            Qt::QueuedConnection);
    };
    // Each worker keeps one Raster and reuses it for all its images.
    const auto work = [&] {
        Raster raster;
        while (!stop_requested_.load()) {
            const std::size_t index = next.fetch_add(1);
            if (index >= request_.files.size()) return;
            std::optional<std::string> error;
            ImageOutcome done = ImageOutcome::Skipped;
            try {
                done = resize_image_file(request_.files[index], request_.output_dir_text,
                                         request_.rule, raster);
            } catch (const Error& e) {
                error = e.what();
            } catch (const std::bad_alloc&) {
                error = kOutOfResources;
            }
            // The lock serialises updates to the outcome and keeps the posting order the same as
            // the order in which rows are counted.
            const std::lock_guard lock(mutex);
            if (error) {
                if (!outcome.error) outcome.error = error;
                stop_requested_.store(true);
                report(static_cast<int>(index), RowOutcome::Failed, QString::fromStdString(*error));
            } else if (done == ImageOutcome::Written) {
                ++outcome.written;
                report(static_cast<int>(index), RowOutcome::Written, {});
            } else {
                report(static_cast<int>(index), RowOutcome::Skipped, {});
            }
        }
    };
    // hardware_concurrency may return 0, so the clamp ensures at least one worker and never more
    // workers than files: 8 cores and 3 files give 3 workers.
    const std::size_t workers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1,
                                                        std::max<std::size_t>(total(), 1));
    {
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < workers; ++i) threads.emplace_back(work);
    }
    // Workers that found the list exhausted have pushed next past the end, so it is below the size
    // only when a stop left indices untaken.
    outcome.stopped = !outcome.error && next.load() < request_.files.size();
    QMetaObject::invokeMethod(
        this, [this, outcome] { emit finished(outcome); }, Qt::QueuedConnection);
}

}  // namespace pixmerle::ui
