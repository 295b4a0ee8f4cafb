#include "platform/termination_signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

#include "platform/file_publish.h"

namespace pixmerle {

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
        discard_unpublished_files();
        sync_published_folders();  // the names given so far outlast a power cut
        ::_exit(128 + received);
    }).detach();
}

}  // namespace pixmerle
