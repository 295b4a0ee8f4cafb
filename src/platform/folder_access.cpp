#include "platform/folder_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pixmerle {

bool can_create_files_in(const std::filesystem::path& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    // The effective identity decides, as it does for the create that follows; plain access()
    // would ask about the real one.
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

std::error_code file_creation_refusal(const HeldFolder& folder) {
    if (::faccessat(folder.descriptor(), ".", W_OK | X_OK, AT_EACCESS) == 0) return {};
    return {errno, std::generic_category()};
}

}  // namespace pixmerle
