/*
 * Checks that open_with_default_handler runs the xdg-open it finds on PATH and passes the address
 * unchanged as one argument, with no shell in between, and that it throws Error when PATH has no
 * xdg-open.
 */
#include "platform/default_handler.h"

#include <gtest/gtest.h>

#include "base/error.h"
#include "platform/environment_override.h"
#include "platform/probe_program.h"
#include "platform/scratch_folder.h"

namespace pixmerle {
namespace {

using testing::EnvironmentOverride;
using testing::ProbeProgram;
using testing::ScratchFolder;

TEST(OpenWithDefaultHandler, HandsTheAddressToXdgOpenAsOneArgument) {
    ScratchFolder folder;
    const ProbeProgram opener(folder.path(), "xdg-open");
    // PATH puts an entry without xdg-open and an empty entry ahead of the scratch folder, so the
    // search must pass over both to reach the probe.
    EnvironmentOverride path("PATH", (folder / "empty-entry").string() +
                                         "::" + folder.path().string() + ":/usr/bin:/bin");
    // The address holds a space, query separators, a semicolon and shell command substitution; all
    // of it must arrive as one unchanged argument.
    const std::string address = "https://example.org/a b?x=1&y=$(touch injected);z";
    open_with_default_handler(address);

    const std::optional<std::string> report = opener.wait_for_report();
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(*report,
              ProbeProgram::expected_report(std::filesystem::current_path(),
                                            ProbeProgram::reported_session(*report), {address}));
    // Had a shell expanded the $(...) part, touch would have made this file in the current
    // directory.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "injected"));
}

TEST(OpenWithDefaultHandler, WithoutXdgOpenItIsAnError) {
    ScratchFolder folder;
    // Only the empty scratch folder is on PATH, so no xdg-open can be found.
    EnvironmentOverride path("PATH", folder.path().string());
    EXPECT_THROW(open_with_default_handler("https://example.org/"), Error);
}

}  // namespace
}  // namespace pixmerle
