/*
 * Keeps a per-thread writer thread budget in a thread_local. A scope object sets it and restores
 * the previous value when it ends. While no scope is active, the budget is all the hardware
 * threads.
 */
#include "codecs/writer_threads.h"

#include <algorithm>
#include <thread>

namespace pixmerle {
namespace {

thread_local int t_budget = 0;  // 0: not set on this thread

}  // namespace

int writer_threads() {
    if (t_budget > 0) return t_budget;
    // hardware_concurrency may return 0, so the result is never less than 1.
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

WriterThreadsScope::WriterThreadsScope(int threads) : previous_(t_budget) {
    // A budget of 0 or less becomes 1, which keeps t_budget's "not set" value out of use.
    t_budget = std::max(1, threads);
}

WriterThreadsScope::~WriterThreadsScope() { t_budget = previous_; }

}  // namespace pixmerle
