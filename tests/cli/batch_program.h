// Runs the built pixmerle-batch as a black box: arguments in; exit status, standard
// output and standard error out. A run can also be started and ended with a signal.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "batch/sample_files.h"
#include "support/scratch_folder.h"

extern char** environ;

namespace pixmerle::testing_files {

struct ProgramRun {
    int exit_code = -1;  // -1 when a signal ended it
    int signal = 0;      // the signal that ended it, if one did
    std::string out;
    std::string err;
};

inline std::string read_text(const std::filesystem::path& file) {
    const auto bytes = read_bytes(file);
    return {bytes.begin(), bytes.end()};
}

// A started pixmerle-batch, standard output and error going to files in `scratch` (or
// standard error to `error_terminal`).
class StartedBatch {
  public:
    StartedBatch(const testing::ScratchFolder& scratch, std::vector<std::string> arguments,
                 const char* error_terminal = nullptr)
        : out_file_(scratch / "stdout.txt"),
          err_file_(error_terminal ? std::filesystem::path(error_terminal)
                                   : scratch / "stderr.txt"),
          capture_err_(error_terminal == nullptr) {
        arguments.insert(arguments.begin(), PIXMERLE_BATCH_EXE);
        std::vector<char*> argv;
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out_file_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err_file_.c_str(),
                                         capture_err_ ? O_WRONLY | O_CREAT | O_TRUNC : O_WRONLY,
                                         0644);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }

    bool started() const { return pid_ > 0; }
    void signal(int number) const { ::kill(pid_, number); }

    // Waits (at most a few seconds) until the program has taken over SIGTERM, so a signal
    // sent from then on meets its handling, however slowly a loaded machine starts it.
    // Its main thread blocks the signal then (/proc/PID/status, SigBlk).
    bool wait_until_signals_are_handled() const {
        const std::string status = "/proc/" + std::to_string(pid_) + "/status";
        for (int attempt = 0; attempt < 5000; ++attempt) {
            std::ifstream in(status);
            for (std::string line; std::getline(in, line);) {
                if (!line.starts_with("SigBlk:")) continue;
                const unsigned long long blocked = std::stoull(line.substr(7), nullptr, 16);
                if (blocked & (1ull << (SIGTERM - 1))) return true;
            }
            ::usleep(1000);
        }
        return false;
    }

    ProgramRun wait() {
        ProgramRun run;
        if (pid_ <= 0) return run;
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        run.out = read_text(out_file_);
        if (capture_err_) run.err = read_text(err_file_);
        return run;
    }

  private:
    std::filesystem::path out_file_;
    std::filesystem::path err_file_;
    bool capture_err_;
    pid_t pid_ = -1;
};

// Runs pixmerle-batch to its end.
inline ProgramRun run_batch(const testing::ScratchFolder& scratch,
                            std::vector<std::string> arguments,
                            const char* error_terminal = nullptr) {
    StartedBatch batch(scratch, std::move(arguments), error_terminal);
    if (!batch.started()) ADD_FAILURE() << "cannot start " << PIXMERLE_BATCH_EXE;
    return batch.wait();
}

}  // namespace pixmerle::testing_files
