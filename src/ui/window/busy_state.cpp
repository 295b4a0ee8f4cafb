/*
 * Tracks one activity at a time and queues work until idle. begin refuses while busy, or when
 * asked for Idle; end goes back to Idle, announces it, then drains the queue.
 */
#include "ui/window/busy_state.h"

namespace pixmerle::ui {

bool BusyState::begin(Activity activity) {
    if (!idle() || activity == Activity::Idle) return false;
    activity_ = activity;
    emit changed(activity_);
    return true;
}

void BusyState::end() {
    if (idle()) return;
    activity_ = Activity::Idle;
    emit changed(activity_);
    run_waiting();
}

void BusyState::when_idle(std::function<void()> work) {
    waiting_.push_back(std::move(work));
    if (idle()) run_waiting();
}

void BusyState::run_waiting() {
    // idle() is checked again before each item, so queued work that begins an activity stops the
    // drain, and the rest waits for the next end.
    while (idle() && !waiting_.empty()) {
        const std::function<void()> work = std::move(waiting_.front());
        waiting_.pop_front();
        work();
    }
}

}  // namespace pixmerle::ui
