// A small shell program for tests of starting other programs: once started it writes a
// report beside itself with its working folder, its session id and its arguments (one per
// line, in brackets), then ends.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/scratch_folder.h"

namespace pixmerle::testing {

class ProbeProgram {
  public:
    ProbeProgram(const std::filesystem::path& folder, const std::string& name)
        : program_(folder / name), report_(folder / (name + ".report")) {
        write_text(program_,
                   "#!/bin/sh\n"
                   "out='" +
                       report_.string() +
                       "'\n"
                       "{ pwd; cut -d' ' -f6 /proc/$$/stat; for a in \"$@\"; do printf '[%s]\\n' "
                       "\"$a\"; done; }"
                       " > \"$out.part\" && mv \"$out.part\" \"$out\"\n");
        ::chmod(program_.c_str(), 0755);
    }

    const std::filesystem::path& path() const { return program_; }

    // The report once the program has written it; nullopt when it has not within a generous
    // while (the program runs detached, so there is nothing to wait on but the file).
    std::optional<std::string> wait_for_report() const {
        for (int attempt = 0; attempt < 1000; ++attempt) {
            if (std::filesystem::exists(report_)) return read_text(report_);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }

    // The session id a report names (its second line).
    static pid_t reported_session(const std::string& report) {
        return static_cast<pid_t>(std::stol(report.substr(report.find('\n') + 1)));
    }

    // What the report holds for a start in `working_folder` from session `session` with
    // these `arguments`.
    static std::string expected_report(const std::filesystem::path& working_folder, pid_t session,
                                       const std::vector<std::string>& arguments) {
        std::string report = working_folder.string() + "\n" + std::to_string(session) + "\n";
        for (const std::string& argument : arguments) report += "[" + argument + "]\n";
        return report;
    }

  private:
    std::filesystem::path program_;
    std::filesystem::path report_;
};

}  // namespace pixmerle::testing
