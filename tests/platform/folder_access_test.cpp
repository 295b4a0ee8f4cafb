/*
 * Checks can_create_files_in against a scratch folder. The folder itself is accepted, while a
 * missing path, a plain file and a subfolder made read-only are refused.
 */
#include "platform/folder_access.h"

#include <gtest/gtest.h>

#include "platform/scratch_folder.h"
#include "support/read_only_folder.h"

namespace pixmerle {
namespace {

using testing::ReadOnlyFolder;
using testing::ScratchFolder;

TEST(CanCreateFilesIn, OnlyAnExistingFolderThisProcessMayWrite) {
    const ScratchFolder scratch;
    testing::write_text(scratch / "plain-file", "x");
    EXPECT_TRUE(can_create_files_in(scratch.path()));
    EXPECT_FALSE(can_create_files_in(scratch / "missing"));
    // The path exists but names a file rather than a folder, so it is refused.
    EXPECT_FALSE(can_create_files_in(scratch / "plain-file"));

    const auto locked = scratch.make_folder("locked");
    const ReadOnlyFolder read_only(locked);
    EXPECT_FALSE(can_create_files_in(locked));
    EXPECT_TRUE(can_create_files_in(scratch.path())) << "only the locked folder is refused";
}

}  // namespace
}  // namespace pixmerle
