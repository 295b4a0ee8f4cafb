/*
 * Tests reading and atomically replacing a whole file in a scratch folder. A missing file reads as
 * nullopt and every other read failure throws Error. Contents come back byte for byte. Replacing
 * leaves only the target name, keeps the replaced file's permission bits, and on failure names
 * both the path and the system's reason.
 */
#include "platform/file_contents.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/error.h"
#include "platform/scratch_folder.h"

namespace pixmerle {
namespace {

using namespace testing;

TEST(ReadFileContents, MissingFileIsNoneAndOtherFailuresAreErrors) {
    ScratchFolder folder;
    EXPECT_EQ(read_file_contents(folder / "absent"), std::nullopt);
    // The folder exists, so this is not the missing case: the read throws rather than returning
    // nullopt.
    EXPECT_THROW(read_file_contents(folder.path()), Error);  // a folder is not readable text

    // The length of 5 is given explicitly, so the NUL and the 0xff byte are kept; reading must be
    // binary and must not stop at NUL.
    const std::string bytes("a\0b\xff\n", 5);
    write_text(folder / "f", bytes);
    EXPECT_EQ(read_file_contents(folder / "f"), bytes);
}

TEST(ReplaceFileContents, CreatesOrReplacesLeavingNoTemporaryFile) {
    ScratchFolder folder;
    replace_file_contents(folder / "settings", "first");
    EXPECT_EQ(read_text(folder / "settings"), "first");
    replace_file_contents(folder / "settings", "second, longer");
    EXPECT_EQ(read_text(folder / "settings"), "second, longer");
    // Replacing with empty text still leaves an existing, empty file.
    replace_file_contents(folder / "settings", "");
    EXPECT_EQ(read_text(folder / "settings"), "");
    // After three replacements only the target name is listed, so no temporary file is left
    // behind.
    EXPECT_EQ(folder_listing(folder.path()), "settings\n");
}

TEST(ReplaceFileContents, KeepsThePermissionBitsOfTheFileItReplaces) {
    ScratchFolder folder;
    write_text(folder / "settings", "old");
    // The mode is set explicitly, so the later check shows it was taken from the replaced file.
    ASSERT_EQ(::chmod((folder / "settings").c_str(), 0640), 0);
    replace_file_contents(folder / "settings", "new");
    struct stat info {};
    ASSERT_EQ(::stat((folder / "settings").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(ReplaceFileContents, FailureNamesTheFileAndTheReason) {
    ScratchFolder folder;
    write_text(folder / "plain-file", "x");
    // plain-file is a regular file, so a path inside it fails with ENOTDIR, whose system text is
    // "Not a directory".
    const std::filesystem::path impossible = folder / "plain-file" / "settings";
    try {
        replace_file_contents(impossible, "new");
        FAIL() << "no error";
    } catch (const Error& error) {
        {
            const std::string message = error.what();
            EXPECT_NE(message.find(impossible.string()), std::string::npos) << message;
            EXPECT_NE(message.find("Not a directory"), std::string::npos) << message;
        }
    }
    // The failed replacement created nothing next to plain-file.
    EXPECT_EQ(folder_listing(folder.path()), "plain-file\n");
}

}  // namespace
}  // namespace pixmerle
