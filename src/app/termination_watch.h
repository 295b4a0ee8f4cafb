// The window's answer to SIGINT, SIGTERM and SIGHUP, taken in the event loop (a pipe the
// signal writes to, watched by a QSocketNotifier; platform/termination_signals.h): the
// hidden temporary files not yet published are removed at once, then the event loop ends
// with the status 128 + the signal's number (130, 143, 129), as the command line's does, so
// the window closes and a run in progress is abandoned as on any close.
#pragma once

#include <QObject>
#include <optional>

class QSocketNotifier;

namespace pixmerle::app {

class TerminationWatch : public QObject {
    Q_OBJECT

  public:
    // Installs the signals' handling (once per process). Throws std::system_error when it
    // cannot be set up.
    explicit TerminationWatch(QObject* parent = nullptr);

    // 128 + the signal's number once a signal came, else nullopt. A box open before the
    // main event loop runs ends with its own loop, so the start-up asks this after each one
    // (the main loop's exec() would forget the exit).
    std::optional<int> status() const { return status_; }

  private:
    void signalled();

    int pipe_ = -1;
    std::optional<int> status_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace pixmerle::app
