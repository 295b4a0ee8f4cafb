#include "platform/termination_signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

#include "platform/file_publish.h"

namespace pixmerle {
namespace {

std::atomic<bool> g_terminating{false};
std::atomic<void (*)(int)> g_last_word{nullptr};

}  // namespace

void end_cleanly_on_termination_signals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, signal);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // An ordinary thread, not a signal handler: it may take locks and remove files.
    std::thread([signals] {
        int received = 0;
        while (sigwait(&signals, &received) != 0) {
        }
        // Before the files are discarded: the run may see its files refused from then on.
        g_terminating.store(true);
        discard_unpublished_files();
        sync_published_folders();  // the names given so far outlast a power cut
        if (void (*const last_word)(int) = g_last_word.load()) last_word(received);
        ::_exit(128 + received);
    }).detach();
}

void say_on_termination(void (*last_word)(int signal)) { g_last_word.store(last_word); }

void wait_for_termination_in_progress() {
    if (!g_terminating.load()) return;
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

namespace {

int g_signal_pipe_write_end = -1;

// Async-signal-safe: one write() to a non-blocking pipe; errno is left as it was.
void write_signal_number(int signal) {
    const int saved = errno;
    const auto number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_signal_pipe_write_end, &number, 1);
    errno = saved;
}

}  // namespace

int termination_signal_pipe() {
    int ends[2];
    if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe2");
    g_signal_pipe_write_end = ends[1];
    struct sigaction action = {};
    action.sa_handler = write_signal_number;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        if (::sigaction(signal, &action, nullptr) != 0)
            throw std::system_error(errno, std::generic_category(), "sigaction");
    }
    return ends[0];
}

int read_termination_signal(int pipe_read_end) {
    unsigned char number = 0;
    return ::read(pipe_read_end, &number, 1) == 1 ? number : 0;
}

}  // namespace pixmerle
