/*
 * Tests user_config_home against the XDG rules, and create_private_folders. The config home is
 * XDG_CONFIG_HOME when it is absolute, otherwise .config under an absolute HOME, otherwise .config
 * under the password database's home. create_private_folders makes each missing folder 0700,
 * leaves existing folders alone, and throws Error naming a file that stands in the way.
 */
#include "platform/user_folders.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "imaging/error.h"
#include "platform/environment_override.h"
#include "platform/scratch_folder.h"

namespace pixmerle {
namespace {

using testing::EnvironmentOverride;
using testing::ScratchFolder;

// The home recorded for the current uid, which is the last fallback when HOME is unset or
// relative.
std::filesystem::path password_home() { return ::getpwuid(::getuid())->pw_dir; }

TEST(UserConfigHome, FollowsTheXdgRules) {
    struct Case {
        std::optional<std::string> xdg_config_home;
        std::optional<std::string> home;
        std::filesystem::path expected;
    };
    const std::vector<Case> cases = {
        {"/srv/配置", "/home/u", "/srv/配置"},
        {std::nullopt, "/home/u", "/home/u/.config"},
        {"", "/home/u", "/home/u/.config"},
        {"relative/config", "/home/u", "/home/u/.config"},
        {std::nullopt, std::nullopt, password_home() / ".config"},
        {std::nullopt, "relative-home", password_home() / ".config"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg_config_home.value_or("(unset)") + " " + c.home.value_or("(unset)"));
        const EnvironmentOverride xdg("XDG_CONFIG_HOME", c.xdg_config_home);
        const EnvironmentOverride home("HOME", c.home);
        EXPECT_EQ(user_config_home(), c.expected);
    }
}

// Returns all permission bits, including setuid, setgid and sticky.
mode_t mode_of(const std::filesystem::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

TEST(CreatePrivateFolders, MakesMissingFoldersPrivateAndLeavesExistingOnes) {
    const ScratchFolder scratch;
    ::chmod(scratch.path().c_str(), 0755);
    const auto target = scratch / "config" / "pixmerle";

    create_private_folders(target);
    EXPECT_EQ(mode_of(scratch / "config"), 0700u);
    EXPECT_EQ(mode_of(target), 0700u);
    // The scratch folder already existed, so its 0755 is kept.
    EXPECT_EQ(mode_of(scratch.path()), 0755u);
    create_private_folders(target);  // all there: nothing to do
}

TEST(CreatePrivateFolders, AFileInTheWayIsAnErrorNamingIt) {
    const ScratchFolder scratch;
    testing::write_text(scratch / "config", "x");
    // Both the file itself and a path through it must fail, and the error must name the file.
    for (const auto& target : {scratch / "config", scratch / "config" / "pixmerle"}) {
        try {
            create_private_folders(target);
            ADD_FAILURE() << "no error for " << target;
        } catch (const Error& error) {
            EXPECT_NE(std::string(error.what()).find((scratch / "config").string()),
                      std::string::npos)
                << error.what();
        }
    }
}

}  // namespace
}  // namespace pixmerle
