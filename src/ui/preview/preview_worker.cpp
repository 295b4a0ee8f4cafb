#include "ui/preview/preview_worker.h"

#include <utility>

#include "base/error.h"
#include "ui/preview/preview.h"

namespace pixmerle::ui {

PreviewWorker::PreviewWorker(QObject* parent)
    : QObject(parent), thread_([this](std::stop_token stop) { run(std::move(stop)); }) {}

// thread_ is destroyed first: it asks the loop to stop and joins it, while the events it
// posted are still this object's to discard.
PreviewWorker::~PreviewWorker() = default;

void PreviewWorker::request(const QString& path, const QString& type_text, QSize surface) {
    {
        const std::lock_guard lock(mutex_);
        pending_ = Job{++newest_, path, type_text, surface};
    }
    wake_.notify_one();
}

void PreviewWorker::cancel() {
    const std::lock_guard lock(mutex_);
    ++newest_;
    pending_.reset();
}

void PreviewWorker::run(std::stop_token stop) {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, stop, [this] { return pending_.has_value(); });
            if (stop.stop_requested()) return;  // a request still pending is dropped
            job = std::move(*pending_);
            pending_.reset();
        }
        render(job);
    }
}

void PreviewWorker::render(const Job& job) {
    // Posted to this object's thread, where newest_ tells whether a newer request came.
    const auto deliver = [this, number = job.number](auto emit_result) {
        QMetaObject::invokeMethod(
            this,
            [this, number, emit_result] {
                if (number == newest_) emit_result();
            },
            Qt::QueuedConnection);
    };
    try {
        // A failed allocation on this thread must not end the program: it is an ordinary error.
        const QImage preview = allocation_failure_as_error(
            [&] { return render_preview(job.path, job.type_text, job.surface); });
        deliver([this, preview] { emit rendered(preview); });
    } catch (const Error& error) {
        const QString message = QString::fromStdString(error.what());
        deliver([this, message] { emit failed(message); });
    }
}

}  // namespace pixmerle::ui
