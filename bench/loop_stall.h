// How long the event loop of the calling thread stalls: a 1 ms timer whose longest gap
// between ticks is the longest stall, started at construction. For the window benchmarks.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace pixmerle::bench {

class LoopStall {
  public:
    // `on_tick`, if given, runs at every tick with the nanoseconds since construction.
    explicit LoopStall(std::function<void(qint64)> on_tick = {}) : on_tick_(std::move(on_tick)) {
        ticker_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            longest_ = std::max(longest_, now - last_tick_);
            last_tick_ = now;
            if (on_tick_) on_tick_(now);
        });
        clock_.start();
        ticker_.start(1);
    }

    void stop() { ticker_.stop(); }
    qint64 elapsed_ns() const { return clock_.nsecsElapsed(); }
    qint64 longest_ns() const { return longest_; }

  private:
    std::function<void(qint64)> on_tick_;
    QElapsedTimer clock_;
    QTimer ticker_;
    qint64 last_tick_ = 0;
    qint64 longest_ = 0;
};

}  // namespace pixmerle::bench
