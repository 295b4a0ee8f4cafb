/*
 * Tests the settings file kept by TDM, covering where config.ini is placed, how [cfg] values are
 * read and written, and how bad files and failed writes are handled. The file sits beside the
 * executable, or under XDG_CONFIG_HOME/pixmerle when the program folder cannot be written.
 * DataModuleCreate chooses the file and reads OutputDir once; later writes go to the file without
 * changing that start value. Writes trim blanks, keep the file's other lines and line ends, and
 * refuse line breaks. A failed write leaves the old file and no extra file behind.
 */
#include "common/settings_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "base/error.h"
#include "platform/environment_override.h"
#include "platform/file_contents.h"
#include "platform/scratch_folder.h"
#include "support/read_only_folder.h"

namespace pixmerle {
namespace {

using namespace testing;

// Keeps the folder part and ends it with a single /: the root gives "/", and "/opt//pixmerle"
// gives "/opt/".
TEST(AppPathOf, IsTheProgramFolderWithExactlyOneSeparator) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/opt/pixmerle/pixmerle", "/opt/pixmerle/"},
        {"/pixmerle", "/"},
        {"/opt//pixmerle", "/opt/"},
        {"/home/用户/图片工具/pixmerle", "/home/用户/图片工具/"},
    };
    for (const auto& [executable, folder] : cases) {
        EXPECT_EQ(app_path_of(executable), folder) << executable;
    }
}

// The expected folder is that of /proc/self/exe with links resolved, plus a trailing /.
TEST(DataModule, WithoutArgumentsItUsesTheRunningProgram) {
    TDM dm;
    dm.DataModuleCreate();
    EXPECT_EQ(dm.AppPath,
              std::filesystem::canonical("/proc/self/exe").parent_path().string() + "/");
}

// A data module for a program placed in a fresh folder, with a user config home of its own.
class DataModuleInFolder : public ::testing::Test {
  protected:
    // Starts a module as if the executable were pixmerle in folder. Each call reads the file
    // afresh, as a restart would.
    TDM started() const {
        TDM dm;
        dm.DataModuleCreate(folder / "pixmerle");
        return dm;
    }
    std::filesystem::path config() const { return folder / "config.ini"; }

    ScratchFolder folder;
    ScratchFolder user_home;
    // Points XDG_CONFIG_HOME at a scratch folder, so a fallback write never lands in the real
    // user's config.
    testing::EnvironmentOverride config_home{"XDG_CONFIG_HOME", (user_home / "config").string()};
};

// With no file at first, OutputDir is empty. write_output_dir creates a file holding just [cfg]
// and the key, and returns the value it stored.
TEST_F(DataModuleInFolder, FirstStartReadsNothingAndTheFirstChoiceCreatesTheFile) {
    const TDM dm = started();
    EXPECT_EQ(dm.AppPath, folder.path().string() + "/");
    EXPECT_EQ(dm.config_file(), config());
    EXPECT_EQ(dm.OutputDir, "");

    EXPECT_EQ(dm.write_output_dir("/data/out"), "/data/out");
    EXPECT_EQ(read_text(config()), "[cfg]\noutputdir=/data/out\n");
    EXPECT_EQ(dm.OutputDir, "") << "the value read at start stays as it was";
    EXPECT_EQ(started().OutputDir, "/data/out");
    EXPECT_EQ(folder_listing(user_home.path()), "") << "a writable program folder keeps it";
}

// The read-only program folder sends the module to XDG_CONFIG_HOME/pixmerle/config.ini and away
// from the file beside the program. The first write creates that folder with owner-only
// permissions and stores the trimmed value.
TEST_F(DataModuleInFolder, AnUnwritableProgramFolderKeepsTheFileInTheUserConfigHome) {
    write_text(config(), "[cfg]\noutputdir=/beside/the/program\n");
    const auto user_config = user_home / "config" / "pixmerle" / "config.ini";
    const ReadOnlyFolder read_only(folder.path());

    const TDM dm = started();
    EXPECT_EQ(dm.AppPath, folder.path().string() + "/");
    EXPECT_EQ(dm.config_file(), user_config);
    EXPECT_EQ(dm.OutputDir, "") << "the file beside the program is not the one in use";

    EXPECT_EQ(dm.write_output_dir("  /data/新 文件夹 "), "/data/新 文件夹");
    EXPECT_EQ(read_text(user_config), "[cfg]\noutputdir=/data/新 文件夹\n");
    EXPECT_EQ(std::filesystem::status(user_config.parent_path()).permissions(),
              std::filesystem::perms::owner_all);
    EXPECT_EQ(started().OutputDir, "/data/新 文件夹");

    // The section name matches in any case, and the value is read with its leading blank.
    write_text(user_config, "[CFG]\noutputdir= /edited\n");
    EXPECT_EQ(started().OutputDir, " /edited");
    EXPECT_EQ(read_text(config()), "[cfg]\noutputdir=/beside/the/program\n");
}

// An empty file, the key under another section, or another key in [cfg] all read as empty rather
// than failing.
TEST_F(DataModuleInFolder, MissingSectionOrKeyReadsEmpty) {
    for (const std::string text : {"", "[other]\noutputdir=/x\n", "[cfg]\nother=/x\n"}) {
        write_text(config(), text);
        EXPECT_EQ(started().OutputDir, "") << text;
    }
}

// setting reads the file as it is now, so a write shows at once. New keys are appended in write
// order. remove_setting drops the line, and removing an absent key does nothing.
TEST_F(DataModuleInFolder, AStoredChoiceAndAnyOtherSettingRoundTripAndGo) {
    const TDM dm = started();
    EXPECT_EQ(dm.setting("mode"), std::nullopt);
    dm.write_setting("mode", "fit");
    dm.write_setting("format", "png");
    EXPECT_EQ(dm.setting("mode"), "fit");
    EXPECT_EQ(started().setting("format"), "png");
    EXPECT_EQ(read_text(config()), "[cfg]\nmode=fit\nformat=png\n");
    dm.remove_setting("mode");
    dm.remove_setting("absent");
    EXPECT_EQ(dm.setting("mode"), std::nullopt);
    EXPECT_EQ(read_text(config()), "[cfg]\nformat=png\n");
}

// A settings file that is a FIFO, a device or a huge file is not read (nor waited on):
// the start goes on with defaults, says why, and never replaces the file.
TEST_F(DataModuleInFolder, ASettingsFileThatCannotBeReadGivesDefaultsAndIsNeverReplaced) {
    // One byte past the bound: kMaxContentsBytes semicolons after the [cfg] lines, a file that
    // would still parse if it were read.
    const std::string huge = "[cfg]\noutputdir=/x\n" + std::string(kMaxContentsBytes, ';');
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(config().c_str(), 0600), 0); }},
        {"a link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", config()); }},
        {"a folder", [&] { std::filesystem::create_directory(config()); }},
        {"larger than the bound", [&] { write_text(config(), huge); }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        // Clears the previous case's file, which may be a folder or a FIFO.
        std::filesystem::remove_all(config());
        make();
        const TDM dm = started();
        // Each case gives a problem naming the file and an empty value, and every write throws.
        // The file is therefore never replaced, which the size check after the loop confirms for
        // the huge file.
        ASSERT_TRUE(dm.SettingsProblem.has_value());
        EXPECT_NE(dm.SettingsProblem->find(config().string()), std::string::npos);
        EXPECT_EQ(dm.OutputDir, "");
        EXPECT_THROW(dm.write_output_dir("/data/out"), Error);
        EXPECT_EQ(dm.setting("outputdir"), std::nullopt);
    }
    EXPECT_EQ(std::filesystem::file_size(config()), huge.size());
}

TEST_F(DataModuleInFolder, StoredBlanksAreReadButNeverWritten) {
    write_text(config(), "[cfg]\noutputdir=  /data/out \t\n");
    // The read keeps stored blanks, the tab included; the write below trims them before storing.
    EXPECT_EQ(started().OutputDir, "  /data/out \t");

    EXPECT_EQ(started().write_output_dir(" \t/data/新 文件夹  "), "/data/新 文件夹");
    EXPECT_EQ(read_text(config()), "[cfg]\noutputdir=/data/新 文件夹\n");
}

TEST_F(DataModuleInFolder, ChineseFolderNamesRoundTripAsUtf8) {
    const std::string chosen = "/home/张三/图片/输出";
    started().write_output_dir(chosen);
    EXPECT_EQ(read_text(config()), "[cfg]\noutputdir=" + chosen + "\n");
    EXPECT_EQ(started().OutputDir, chosen);
}

TEST_F(DataModuleInFolder, TheLastOfSeveralChoicesIsKeptAndOtherLinesSurvive) {
    const std::string before =
        "; written by hand\r\n[window]\r\nleft=10\r\n\r\n[CFG]\r\nOutputDir = "
        "/first\r\nlang=zh\r\n";
    write_text(config(), before);
    const TDM dm = started();
    // The read matches OutputDir and [CFG] in any case and keeps the leading blank of the value.
    EXPECT_EQ(dm.OutputDir, " /first");
    dm.write_output_dir("/second");
    dm.write_output_dir("/third");
    // Only the matched line changes. It keeps the key as spelled with its blank before =, keeps
    // the CRLF ends, and holds just the last of the two writes.
    EXPECT_EQ(read_text(config()),
              "; written by hand\r\n[window]\r\nleft=10\r\n\r\n[CFG]\r\nOutputDir =/third\r\n"
              "lang=zh\r\n");
    EXPECT_EQ(started().OutputDir, "/third");
}

TEST_F(DataModuleInFolder, AFolderNameWithALineBreakIsRefusedWithoutTouchingTheFile) {
    write_text(config(), "[cfg]\noutputdir=/old\n");
    // The line break is refused before writing, so the file keeps its old bytes.
    EXPECT_THROW(started().write_output_dir("/a\n[cfg]\noutputdir=/b"), Error);
    EXPECT_EQ(read_text(config()), "[cfg]\noutputdir=/old\n");
}

// The write fails with an error that names `place`; nothing is read at start either.
void expect_write_error_naming(const TDM& dm, const std::filesystem::path& place) {
    EXPECT_EQ(dm.OutputDir, "");
    try {
        dm.write_output_dir("/data/out");
        // Reached only when the write did not throw.
        ADD_FAILURE() << "no error for " << dm.config_file();
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find(place.string()), std::string::npos)
            << error.what();
    }
}

TEST_F(DataModuleInFolder, AnUnwritableLocationIsAnErrorNamingIt) {
    // Beside the program, a folder where the file should be; in the user config home, a
    // file where its folder should be.
    std::filesystem::create_directory(config());
    // A plain file named config blocks creating config/pixmerle in the user config home.
    write_text(user_home / "config", "x");
    // With a folder where config.ini should be, the writable program folder is still chosen, and
    // that path is named in the error.
    expect_write_error_naming(started(), config());
    {
        // Once the program folder is read-only, the user config home is chosen, and the blocking
        // file's path is named.
        const ReadOnlyFolder read_only(folder.path());
        expect_write_error_naming(started(), user_home / "config");
    }
    EXPECT_EQ(read_text(user_home / "config"), "x");
}

// Runs `body` in a child process whose files may not grow beyond `limit` bytes (so a write
// fails halfway even for root) and returns whether it ended with exit code 0.
bool succeeds_with_file_size_limit(rlim_t limit, const std::function<bool()>& body) {
    // Only the child gets the limit, so the test process itself writes normally.
    const pid_t child = ::fork();
    if (child == 0) {
        // Ignoring SIGXFSZ makes an oversized write fail with an error in place of killing the
        // child.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit file_size{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &file_size);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that ends by a signal, or with any nonzero code, counts as failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(DataModuleInFolder, AWriteThatFailsHalfwayKeepsTheOldFileAndLeavesNoTemporaryFile) {
    const std::string old_contents = "[cfg]\noutputdir=/old\n";
    write_text(config(), old_contents);
    // The limit equals the old file's size, so the longer new contents cannot be written in full.
    const bool raised_error = succeeds_with_file_size_limit(old_contents.size(), [&] {
        try {
            started().write_output_dir("/a/folder/name/longer/than/the/limit");
            return false;
        } catch (const Error&) {
            return true;
        }
    });
    EXPECT_TRUE(raised_error);
    EXPECT_EQ(read_text(config()), old_contents);
    // Only config.ini remains in the program folder after the failed write, so no temporary file
    // is left.
    EXPECT_EQ(folder_listing(folder.path()), "config.ini\n");
}

}  // namespace
}  // namespace pixmerle
