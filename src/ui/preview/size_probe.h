// Reads the upright size of image files from their headers (open_source, the probe the
// run's memory budget also uses) on a thread of its own, so that adding thousands of
// files never stalls the window. Paths are probed in the order asked; results arrive in
// batches as signals on the thread that made the probe; nothing on the probe's thread
// touches a widget.
//
// Destroying the probe waits for the file being read, if any, and delivers nothing more.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

#include "imaging/pixels/pixel_size.h"

namespace pixmerle::ui {

struct ProbedSize {
    QString path;
    std::optional<PixelSize> shown;  // nullopt: the header could not be read
};

class SizeProbe : public QObject {
    Q_OBJECT

  public:
    explicit SizeProbe(QObject* parent = nullptr);
    ~SizeProbe() override;

    // Adds `paths` to the end of the queue.
    void request(const QStringList& paths);
    // Drops every path not yet begun; nothing asked before is delivered any more.
    void clear();

  signals:
    void probed(const std::vector<ProbedSize>& sizes);

  private:
    void run(std::stop_token stop);
    void deliver(std::vector<ProbedSize> sizes, std::uint64_t generation);

    std::uint64_t generation_ = 0;  // bumped by clear(); read and written by the owner
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<std::pair<QString, std::uint64_t>> pending_;  // guarded by mutex_
    std::jthread thread_;  // last: it starts once the rest exists, stops first
};

}  // namespace pixmerle::ui
