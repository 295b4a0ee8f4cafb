// Whether this process may create files in a folder.
#pragma once

#include <filesystem>

namespace pixmerle {

// True when `folder` exists and this process, with its effective user, groups and
// capabilities, may create files in it: false for a folder of another user, one on a
// read-only file system, or a path that is missing or not a folder.
bool can_create_files_in(const std::filesystem::path& folder);

}  // namespace pixmerle
