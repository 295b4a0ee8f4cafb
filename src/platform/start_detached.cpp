/*
 * Starts a program through a double fork: an intermediate child makes a new session, forks the
 * program and exits at once, so the parent reaps only the intermediate and init adopts the
 * program. A close-on-exec pipe carries back the errno of any failed step; end of file without one
 * means the exec succeeded.
 */
#include "platform/start_detached.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "base/error.h"
#include "platform/message_catalogue.h"
#include "platform/system_error_text.h"

namespace pixmerle {
namespace {

// Only async-signal-safe calls run between fork and exec: the process may have threads.
// The grandchild reports a failed exec through `report`; a successful exec closes it
// (close-on-exec), which the parent sees as end of file.
[[noreturn]] void run_intermediate(const char* program, char* const argv[], char* const envp[],
                                   int report) {
    if (::setsid() < 0) {
        const int err = errno;
        (void)!::write(report, &err, sizeof err);
        ::_exit(127);
    }
    const pid_t grandchild = ::fork();
    if (grandchild == 0) {
        ::execve(program, argv, envp);
        const int err = errno;
        (void)!::write(report, &err, sizeof err);
        ::_exit(127);
    }
    if (grandchild < 0) {
        const int err = errno;
        (void)!::write(report, &err, sizeof err);
    }
    // The grandchild is re-parented to init, which reaps it.
    ::_exit(0);
}

}  // namespace

void start_detached(const std::filesystem::path& executable,
                    const std::vector<std::string>& arguments) {
    // argv and envp are built before fork, because allocating between fork and exec is not
    // async-signal-safe.
    std::vector<std::string> argv_texts;
    argv_texts.push_back(executable.string());
    argv_texts.insert(argv_texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : argv_texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = environment_for_started_programs();
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        throw Error(system_error_text("Cannot start", executable, errno));
    }
    const pid_t intermediate = ::fork();
    if (intermediate == 0) {
        ::close(report[0]);
        run_intermediate(argv_texts.front().c_str(), argv.data(), envp.data(), report[1]);
    }
    // Saved before close can change errno.
    const int fork_error = errno;
    ::close(report[1]);
    if (intermediate < 0) {
        ::close(report[0]);
        throw Error(system_error_text("Cannot start", executable, fork_error));
    }

    int child_error = 0;
    ssize_t got;
    // End of file comes only once every write end is closed: the parent's just above, the
    // intermediate's at its exit and the grandchild's at a successful exec.
    do {
        got = ::read(report[0], &child_error, sizeof child_error);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    while (::waitpid(intermediate, nullptr, 0) < 0 && errno == EINTR) {
    }
    // Only a whole errno counts as a failure; end of file means the program started.
    if (got == static_cast<ssize_t>(sizeof child_error)) {
        throw Error(system_error_text("Cannot start", executable, child_error));
    }
}

}  // namespace pixmerle
