/*
 * Tests start_detached with a ProbeProgram that reports its working folder, session id and
 * arguments. The program must run in a new session and in the current folder, with each argument
 * passed through unchanged and never seen by a shell. No child may be left for this process to
 * reap. A missing or non-executable file must raise an Error naming both the file and the reason.
 */
#include "platform/start_detached.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "base/error.h"
#include "platform/probe_program.h"
#include "platform/scratch_folder.h"

namespace pixmerle {
namespace {

using testing::ProbeProgram;
using testing::ScratchFolder;

TEST(StartDetached, RunsTheFileInItsOwnSessionWithArgumentsVerbatimAndLeavesNoChild) {
    ScratchFolder folder;
    const ProbeProgram probe(folder.path(), "updater");
    // A shell would split, run or drop these: spaces, a command substitution, a separator, an
    // empty string and non-ASCII text.
    const std::vector<std::string> arguments = {"two words", "$(touch injected)", "; ls", "",
                                                "中文"};
    start_detached(probe.path(), arguments);

    // The go-between process is reaped and the program is not our child: nothing to wait for.
    errno = 0;
    // With no children left, waitpid with WNOHANG fails with ECHILD rather than returning 0.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);

    const std::optional<std::string> report = probe.wait_for_report();
    ASSERT_TRUE(report.has_value());
    const pid_t session = ProbeProgram::reported_session(*report);
    EXPECT_NE(session, ::getsid(0));
    EXPECT_EQ(*report,
              ProbeProgram::expected_report(std::filesystem::current_path(), session, arguments));
    // The file would exist only if the substitution argument had been run by a shell.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "injected"));
}

TEST(StartDetached, WithoutArgumentsTheProgramGetsNone) {
    ScratchFolder folder;
    const ProbeProgram probe(folder.path(), "updater");
    start_detached(probe.path());
    const std::optional<std::string> report = probe.wait_for_report();
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(*report, ProbeProgram::expected_report(std::filesystem::current_path(),
                                                     ProbeProgram::reported_session(*report), {}));
}

TEST(StartDetached, AFileThatCannotRunIsAnErrorNamingItAndTheReason) {
    ScratchFolder folder;
    testing::write_text(folder / "not-executable", "#!/bin/sh\n");
    const std::vector<std::pair<std::filesystem::path, std::string>> cases = {
        {folder / "missing", "No such file"},
        {folder / "not-executable", "Permission denied"},
    };
    for (const auto& [file, reason] : cases) {
        SCOPED_TRACE(file);
        try {
            start_detached(file);
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(file.string()), std::string::npos) << message;
            EXPECT_NE(message.find(reason), std::string::npos) << message;
        }
    }
    // A failed start leaves no child behind either.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
}

}  // namespace
}  // namespace pixmerle
