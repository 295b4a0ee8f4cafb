#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/error.h"
#include "platform/system_error_text.h"

namespace pixmerle {
namespace {

// A folder only this user may change: otherwise another user could put a lock there first
// or swap the lock file.
std::filesystem::path private_user_folder() {
    std::filesystem::path folder = std::filesystem::temp_directory_path();
    folder /= "pixmerle-" + std::to_string(::getuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        throw Error(system_error_text("Cannot create", folder, errno));
    }
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        throw Error(system_error_text("Cannot inspect", folder, errno));
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 022) != 0) {
        throw Error("Refusing the lock folder " + folder.string() +
                    ": it is not a private folder of this user");
    }
    return folder;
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
