// The lock that lets one copy of the program run per user session. It is an advisory lock
// on a file: taking it never waits, and the kernel drops it when the holding process ends
// in any way, so a lock left by a killed copy is simply taken over by the next start.
#pragma once

#include <filesystem>
#include <string>

namespace pixmerle {

enum class LockState {
    Owned,          // this process holds the lock
    HeldByAnother,  // another running process holds it
    Unavailable,    // the lock file could not be opened or locked; nobody holds it for us
};

class InstanceLock {
  public:
    // Tries once, without waiting, to lock `lock_file` (created 0600 when missing; a
    // symbolic link there is refused).
    explicit InstanceLock(const std::filesystem::path& lock_file);
    ~InstanceLock();  // releases the lock when owned
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    LockState state() const { return state_; }

  private:
    int fd_ = -1;
    LockState state_ = LockState::Unavailable;
};

// The session-wide lock file for `name`: "<name>.lock" in $XDG_RUNTIME_DIR, or, when that
// is unset or empty, in a private per-user folder "pixmerle-<uid>" under the temporary
// directory, created 0700; when that one is refused (owned by another user, not a folder,
// or writable by others), in "<user cache home>/pixmerle" (user_folders.h), under the same
// checks. Throws Error, saying why both were refused, when neither can be used.
std::filesystem::path session_lock_file(const std::string& name);

}  // namespace pixmerle
