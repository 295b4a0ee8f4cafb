/*
 * Keeps the final row count and the abandoned flag under one mutex, and wakes every waiter after
 * each change.
 */
#include "codecs/final_rows.h"

namespace pixmerle {

void FinalRows::reach(int rows) {
    {
        const std::lock_guard lock(mutex_);
        final_ = rows;
    }
    changed_.notify_all();
}

void FinalRows::abandon() {
    {
        const std::lock_guard lock(mutex_);
        abandoned_ = true;
    }
    changed_.notify_all();
}

void FinalRows::wait_for(int rows) const {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return final_ >= rows || abandoned_; });
    // Rows already reached win over abandonment, so only a real shortfall throws.
    if (final_ < rows) throw DrawingAbandoned();
}

}  // namespace pixmerle
