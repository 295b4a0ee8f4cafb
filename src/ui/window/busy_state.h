// What the window is busy with: nothing, a batch run or the updater download, one at a
// time. Whatever starts one asks here first; work that must not run while the window is
// busy (an update notice during a run) waits here until it is idle again.
#pragma once

#include <QObject>
#include <deque>
#include <functional>

namespace pixmerle::ui {

enum class Activity { Idle, Batch, Download };

class BusyState : public QObject {
    Q_OBJECT

  public:
    explicit BusyState(QObject* parent = nullptr) : QObject(parent) {}

    Activity activity() const { return activity_; }
    bool idle() const { return activity_ == Activity::Idle; }

    // Starts `activity`; false (and nothing changes) while another one runs.
    bool begin(Activity activity);
    // Ends the running activity, then runs the waiting work in order until one of them
    // starts an activity again (the rest then wait for its end).
    void end();
    // Runs `work` now when idle, otherwise once the running activity has ended.
    void when_idle(std::function<void()> work);

  signals:
    void changed(pixmerle::ui::Activity activity);

  private:
    void run_waiting();

    Activity activity_ = Activity::Idle;
    std::deque<std::function<void()>> waiting_;
};

}  // namespace pixmerle::ui
