// This program carries the build's version record.
#include "common/version_text.h"

#include <gtest/gtest.h>

#include "platform/executable_path.h"
#include "platform/scratch_folder.h"
#include "platform/version_note.h"

namespace pixmerle {
namespace {

// Both the version note read from this test's own executable and the major version text must match
// the project version the build passes in.
TEST(VersionText, ReadsTheProjectVersionFromTheRunningProgram) {
    const FileVersion project_version{PIXMERLE_EXPECTED_VERSION};
    EXPECT_EQ(read_version_note(executable_path()), project_version);
    // The major version text is the first element of that version, written in decimal.
    EXPECT_EQ(GetMajorVersion(), std::to_string(project_version[0]));
}

TEST(VersionText, DamagedCopiesOfTheProgramHaveNone) {
    testing::ScratchFolder folder;
    const std::filesystem::path copy = folder / "copy";
    const std::uintmax_t size = std::filesystem::file_size(executable_path());
    // Each length truncates a fresh full copy, from empty to one byte short of the whole file;
    // SCOPED_TRACE names the length in any failure.
    for (const std::uintmax_t length :
         {std::uintmax_t{0}, std::uintmax_t{4}, std::uintmax_t{63}, size / 2, size - 1}) {
        SCOPED_TRACE(length);
        std::filesystem::copy_file(executable_path(), copy,
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::resize_file(copy, length);
        EXPECT_EQ(major_version_of(copy), "");
    }
    // A file that opens with a seven-byte header beginning with the letters ELF but holds only
    // 0xFF bytes after it must also give an empty major version, as must a path that does not
    // exist.
    testing::write_text(copy, std::string("\x7f"
                                          "ELF\x02\x01\x01",
                                          7) +
                                  std::string(4096, '\xff'));
    EXPECT_EQ(major_version_of(copy), "");
    EXPECT_EQ(major_version_of(folder / "missing"), "");
}

}  // namespace
}  // namespace pixmerle
