#include "ui/preview/size_probe.h"

#include <utility>

#include "base/error.h"
#include "codecs/open_source.h"
#include "imaging/colour/viewing.h"
#include "ui/list/path_bytes.h"

namespace pixmerle::ui {
namespace {

// Results go to the window in batches of this many, or fewer when the queue runs dry, so
// that a long list costs a few hundred updates of the view, not one per file.
constexpr std::size_t kBatch = 64;

std::optional<PixelSize> probe(const QString& path) {
    try {
        return allocation_failure_as_error(
            [&] { return shown_size(*open_source(to_fs_path(path))); });
    } catch (const Error&) {
        return std::nullopt;
    }
}

}  // namespace

SizeProbe::SizeProbe(QObject* parent)
    : QObject(parent), thread_([this](std::stop_token stop) { run(std::move(stop)); }) {}

// thread_ is destroyed first: it asks the loop to stop and joins it, while the events it
// posted are still this object's to discard.
SizeProbe::~SizeProbe() = default;

void SizeProbe::request(const QStringList& paths) {
    if (paths.isEmpty()) return;
    {
        const std::lock_guard lock(mutex_);
        for (const QString& path : paths) pending_.emplace_back(path, generation_);
    }
    wake_.notify_one();
}

void SizeProbe::clear() {
    const std::lock_guard lock(mutex_);
    ++generation_;
    pending_.clear();
}

void SizeProbe::run(std::stop_token stop) {
    std::vector<ProbedSize> batch;
    std::uint64_t batch_generation = 0;
    for (;;) {
        std::pair<QString, std::uint64_t> next;
        {
            std::unique_lock lock(mutex_);
            if (pending_.empty() && !batch.empty()) {
                lock.unlock();
                deliver(std::exchange(batch, {}), batch_generation);
                lock.lock();
            }
            wake_.wait(lock, stop, [this] { return !pending_.empty(); });
            if (stop.stop_requested()) return;
            next = std::move(pending_.front());
            pending_.pop_front();
        }
        if (!batch.empty() && next.second != batch_generation)
            deliver(std::exchange(batch, {}), batch_generation);
        batch_generation = next.second;
        batch.push_back({next.first, probe(next.first)});
        if (batch.size() >= kBatch) deliver(std::exchange(batch, {}), batch_generation);
    }
}

void SizeProbe::deliver(std::vector<ProbedSize> sizes, std::uint64_t generation) {
    // Posted to this object's thread, where generation_ tells whether a clear() came since.
    QMetaObject::invokeMethod(
        this,
        [this, sizes = std::move(sizes), generation] {
            if (generation == generation_) emit probed(sizes);
        },
        Qt::QueuedConnection);
}

}  // namespace pixmerle::ui
