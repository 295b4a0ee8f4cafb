#include "platform/held_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <system_error>

#include "platform/file_publish.h"
#include "platform/scratch_folder.h"

namespace pixmerle {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Each kind of part below the held folder, as open_beneath finds it: real folders and
// links that stay inside (relative or absolute) are opened; a file, a link out, a link to
// itself and a dangling link are refused, naming the part.
TEST(OpenBeneath, OpensFoldersAndLinksThatStayInsideAndRefusesTheRest) {
    ScratchFolder scratch;
    const fs::path root = scratch.make_folder("out");
    const fs::path elsewhere = scratch.make_folder("elsewhere");
    fs::create_directories(root / "real/deeper");
    fs::create_directory_symlink("real", root / "near");
    fs::create_directory_symlink(root / "real/deeper", root / "absolute");
    fs::create_directory_symlink(elsewhere, root / "away");
    fs::create_directory_symlink("../../elsewhere", root / "real/up");
    fs::create_symlink("self", root / "self");
    fs::create_symlink("missing", root / "dangling");
    write_text(root / "file", "x");
    const std::shared_ptr<const HeldFolder> held = HeldFolder::open(root);

    const struct {
        const char* relative;
        BeneathFailure failure;
        const char* failed_part;
        const char* inside;  // what the opened folder is, under `root`
    } cases[] = {
        {"", BeneathFailure::None, "", ""},
        {"real/deeper", BeneathFailure::None, "", "real/deeper"},
        {"near/deeper", BeneathFailure::None, "", "real/deeper"},
        {"absolute", BeneathFailure::None, "", "real/deeper"},
        {"away/x", BeneathFailure::LinkOut, "away", nullptr},
        {"real/up", BeneathFailure::LinkOut, "real/up", nullptr},
        {"self/x", BeneathFailure::LinkLoop, "self", nullptr},
        {"dangling", BeneathFailure::LinkToNothing, "dangling", nullptr},
        {"file/x", BeneathFailure::NotAFolder, "file", nullptr},
    };
    for (const auto& c : cases) {
        const BeneathFolder opened = open_beneath(held, c.relative, false);
        EXPECT_EQ(opened.failure, c.failure) << c.relative;
        if (c.inside == nullptr) {
            EXPECT_EQ(opened.folder, nullptr) << c.relative;
            EXPECT_EQ(opened.failed_part, c.failed_part) << c.relative;
            continue;
        }
        ASSERT_NE(opened.folder, nullptr) << c.relative;
        EXPECT_TRUE(opened.complete) << c.relative;
        struct stat opened_info {};
        struct stat expected_info {};
        ASSERT_EQ(::fstat(opened.folder->descriptor(), &opened_info), 0);
        ASSERT_EQ(::stat((root / c.inside).c_str(), &expected_info), 0);
        EXPECT_EQ(opened_info.st_ino, expected_info.st_ino) << c.relative;
    }
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST(OpenBeneath, ChecksWithoutCreatingAndCreatesWhenAsked) {
    ScratchFolder scratch;
    const fs::path root = scratch.make_folder("out");
    fs::create_directories(root / "a");
    const std::shared_ptr<const HeldFolder> held = HeldFolder::open(root);

    const BeneathFolder looked = open_beneath(held, "a/b/c", false);
    ASSERT_NE(looked.folder, nullptr);
    EXPECT_FALSE(looked.complete);
    EXPECT_EQ(looked.folder->path(), root / "a");  // the deepest part that exists
    EXPECT_FALSE(fs::exists(root / "a/b"));

    const BeneathFolder made = open_beneath(held, "a/b/c", true);
    ASSERT_NE(made.folder, nullptr);
    EXPECT_TRUE(made.complete);
    EXPECT_TRUE(fs::is_directory(root / "a/b/c"));
}

// A folder held open keeps what is made in it there, whatever its path becomes: the part
// swapped for a link to another folder after it was opened, before the file is started and
// before it is named, with either kind of temporary file.
TEST(OpenBeneath, AFileMadeInAHeldFolderStaysThereWhenItsPathIsSwappedForALink) {
    for (const TemporaryKind kind : {TemporaryKind::Automatic, TemporaryKind::Hidden}) {
        for (const bool swap_before_start : {true, false}) {
            ScratchFolder scratch;
            const fs::path root = scratch.make_folder("out");
            const fs::path elsewhere = scratch.make_folder("elsewhere");
            fs::create_directories(root / "Trip/sub");
            const BeneathFolder sub = open_beneath(HeldFolder::open(root), "Trip/sub", false);
            ASSERT_NE(sub.folder, nullptr);
            const auto swap = [&] {
                fs::rename(root / "Trip/sub", root / "Trip/sub.real");
                fs::create_directory_symlink(elsewhere, root / "Trip/sub");
            };
            if (swap_before_start) swap();
            PublishingFile file(sub.folder, root / "Trip/sub/a.png", PublishMode::NeverReplace,
                                std::nullopt, kind);
            if (!swap_before_start) swap();
            file.write("bytes", 5);
            file.finish();
            EXPECT_EQ(file.publish(), PublishOutcome::Published);
            sync_published_folders();
            EXPECT_TRUE(fs::is_empty(elsewhere)) << folder_listing(elsewhere);
            EXPECT_EQ(folder_listing(root / "Trip/sub.real"), "a.png\n");
        }
    }
}

}  // namespace
}  // namespace pixmerle
