#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/error.h"
#include "platform/system_error_text.h"
#include "platform/user_folders.h"

namespace pixmerle {
namespace {

// Accepts `folder` only when this user alone may change it: otherwise another user could
// put a lock there first or swap the lock file.
void check_private(const std::filesystem::path& folder) {
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        throw Error(system_error_text("Cannot inspect", folder, errno));
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 022) != 0) {
        throw Error("Refusing the lock folder " + folder.string() +
                    ": it is not a private folder of this user");
    }
}

std::filesystem::path private_temporary_folder() {
    std::filesystem::path folder = std::filesystem::temp_directory_path();
    folder /= "pixmerle-" + std::to_string(::getuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        throw Error(system_error_text("Cannot create", folder, errno));
    }
    check_private(folder);
    return folder;
}

// The shared temporary folder's name can be taken by any user first; a folder under the
// user's own cache home cannot.
std::filesystem::path private_cache_folder() {
    const std::optional<std::filesystem::path> cache_home = user_cache_home();
    if (!cache_home) throw Error("No home folder for the lock folder");
    const std::filesystem::path folder = *cache_home / "pixmerle";
    create_private_folders(folder);
    check_private(folder);
    return folder;
}

std::filesystem::path private_user_folder() {
    try {
        return private_temporary_folder();
    } catch (const Error& refused) {
        try {
            return private_cache_folder();
        } catch (const Error& also_refused) {
            throw Error(std::string(refused.what()) + "; " + also_refused.what());
        }
    }
}

}  // namespace

std::filesystem::path session_lock_file(const std::string& name) {
    const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
    const std::filesystem::path folder = runtime_dir != nullptr && *runtime_dir != '\0'
                                             ? std::filesystem::path(runtime_dir)
                                             : private_user_folder();
    return folder / (name + ".lock");
}

InstanceLock::InstanceLock(const std::filesystem::path& lock_file)
    : fd_(::open(lock_file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600)) {
    if (fd_ < 0) return;
    int result;
    do {
        result = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        state_ = LockState::Owned;
    } else {
        state_ = errno == EWOULDBLOCK ? LockState::HeldByAnother : LockState::Unavailable;
    }
}

InstanceLock::~InstanceLock() {
    // Closing the last descriptor releases the lock.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace pixmerle
