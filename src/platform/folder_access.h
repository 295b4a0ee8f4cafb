// Whether this process may create files in a folder.
#pragma once

#include <filesystem>
#include <system_error>

#include "platform/held_folder.h"

namespace pixmerle {

// True when `folder` exists and this process, with its effective user, groups and
// capabilities, may create files in it: false for a folder of another user, one on a
// read-only file system, or a path that is missing or not a folder.
bool can_create_files_in(const std::filesystem::path& folder);
// The same for a folder held open: empty when files may be created in it, otherwise the
// system's reason (EACCES, EROFS).
std::error_code file_creation_refusal(const HeldFolder& folder);

}  // namespace pixmerle
