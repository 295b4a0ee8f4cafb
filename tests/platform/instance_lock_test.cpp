/*
 * Tests the single-instance lock and where its file is placed. A lock taken by one process or
 * object reports Owned, and any other attempt on the same file reports HeldByAnother until the
 * holder is killed or destroyed. A lock file that is a link, or a file in a missing folder, gives
 * Unavailable. session_lock_file uses XDG_RUNTIME_DIR when it is set. Otherwise it uses a per-uid
 * 0700 folder under TMPDIR, then a pixmerle folder in XDG_CACHE_HOME when the first is unsafe, and
 * throws Error when both are refused.
 */
#include "platform/instance_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "base/error.h"
#include "platform/environment_override.h"
#include "platform/scratch_folder.h"

namespace pixmerle {
namespace {

using testing::EnvironmentOverride;
using testing::ScratchFolder;

// A separate process that takes the lock, reports its state through a pipe and then
// waits until it is killed.
class LockHolderProcess {
  public:
    // Forks. The child takes the lock, writes its LockState as one byte into the pipe and then
    // pauses, so the lock stays held until kill(). The parent blocks on that byte, so the
    // constructor returns only after the child has tried for the lock.
    explicit LockHolderProcess(const std::filesystem::path& lock_file) {
        int report[2];
        // A failed pipe throws before any process is started.
        if (::pipe(report) != 0) throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(report[0]);
            InstanceLock lock(lock_file);
            const char state = static_cast<char>(lock.state());
            (void)!::write(report[1], &state, 1);
            // The child never leaves this loop, so it never runs the parent's test code; only
            // SIGKILL ends it.
            for (;;) ::pause();
        }
        ::close(report[1]);
        char state = -1;
        // reported_ stays nullopt unless exactly one byte arrives.
        if (::read(report[0], &state, 1) == 1) reported_ = static_cast<LockState>(state);
        ::close(report[0]);
    }
    ~LockHolderProcess() { kill(); }

    std::optional<LockState> reported_state() const { return reported_; }

    // Ends the holder the hard way: no destructor, no clean-up of its own.
    void kill() {
        // A pid of -1, left by a failed fork or an earlier kill, makes this a no-op, so the
        // destructor may call kill again.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    std::optional<LockState> reported_;
};

TEST(InstanceLock, AnotherProcessHoldsItUntilKilledThenItIsTakenOver) {
    ScratchFolder folder;
    const std::filesystem::path lock_file = folder / "Tessiva.exe.lock";
    LockHolderProcess holder(lock_file);
    ASSERT_EQ(holder.reported_state(), LockState::Owned);

    // A temporary second lock in this process is refused while the child holds the file.
    EXPECT_EQ(InstanceLock(lock_file).state(), LockState::HeldByAnother);

    holder.kill();
    // The killed holder ran no clean-up of its own, yet the lock can now be taken.
    EXPECT_EQ(InstanceLock(lock_file).state(), LockState::Owned);
}

TEST(InstanceLock, ReleasedWhenTheOwnerIsDestroyed) {
    ScratchFolder folder;
    const std::filesystem::path lock_file = folder / "Tessiva.exe.lock";
    {
        InstanceLock first(lock_file);
        ASSERT_EQ(first.state(), LockState::Owned);
        // Even inside one process, a second object on the same file is refused while first lives.
        EXPECT_EQ(InstanceLock(lock_file).state(), LockState::HeldByAnother);
    }
    EXPECT_EQ(InstanceLock(lock_file).state(), LockState::Owned);
}

TEST(InstanceLock, RefusesALinkOrAMissingFolderWithoutClaimingToOwnIt) {
    ScratchFolder folder;
    std::filesystem::create_symlink(folder / "elsewhere", folder / "Tessiva.exe.lock");
    EXPECT_EQ(InstanceLock(folder / "Tessiva.exe.lock").state(), LockState::Unavailable);
    // The link's target is never created, so taking the lock did not write through the link.
    EXPECT_FALSE(std::filesystem::exists(folder / "elsewhere"));
    EXPECT_EQ(InstanceLock(folder / "no-such-folder" / "x.lock").state(), LockState::Unavailable);
}

TEST(SessionLockFile, LivesInTheRuntimeFolderWhenOneIsSet) {
    EnvironmentOverride runtime("XDG_RUNTIME_DIR", "/run/user/4242");
    EXPECT_EQ(session_lock_file("Tessiva.exe"), "/run/user/4242/Tessiva.exe.lock");
}

class SessionLockFileWithoutRuntimeFolder : public ::testing::Test {
  protected:
    ScratchFolder temp;
    // nullopt unsets the variable, forcing the fallback to the temporary and cache folders.
    EnvironmentOverride runtime{"XDG_RUNTIME_DIR", std::nullopt};
    EnvironmentOverride tmpdir{"TMPDIR", temp.path().string()};
    EnvironmentOverride cache_home{"XDG_CACHE_HOME", (temp / "cache").string()};
    // The name carries the uid: for uid 1000 it is pixmerle-1000 under TMPDIR.
    std::filesystem::path private_folder = temp / ("pixmerle-" + std::to_string(::getuid()));
    std::filesystem::path cache_folder = temp / "cache" / "pixmerle";
};

TEST_F(SessionLockFileWithoutRuntimeFolder, CreatesAPrivateFolderOnce) {
    EXPECT_EQ(session_lock_file("Tessiva.exe"), private_folder / "Tessiva.exe.lock");
    struct stat info {};
    ASSERT_EQ(::stat(private_folder.c_str(), &info), 0);
    // Only the permission bits are compared; the created folder must be owner-only.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    // A second call accepts the folder the first one made and names the same file.
    EXPECT_EQ(session_lock_file("Tessiva.exe"), private_folder / "Tessiva.exe.lock");
}

// Another user may create the shared temporary folder's name first; the lock then lives in
// the user's own cache home, and only when that too is refused is there no lock file.
TEST_F(SessionLockFileWithoutRuntimeFolder, MovesToTheCacheHomeFromAFolderOthersControl) {
    const std::vector<std::pair<const char*, std::function<void()>>> unsafe_folders = {
        {"writable by others",
         [&] {
             std::filesystem::create_directory(private_folder);
             ::chmod(private_folder.c_str(), 0777);
         }},
        {"writable by the group",
         [&] {
             std::filesystem::create_directory(private_folder);
             ::chmod(private_folder.c_str(), 0770);
         }},
        {"a plain file", [&] { testing::write_text(private_folder, "x"); }},
        {"a link to a folder",
         [&] {
             std::filesystem::create_directory(temp / "target");
             ::chmod((temp / "target").c_str(), 0700);
             std::filesystem::create_directory_symlink(temp / "target", private_folder);
         }},
    };
    for (const auto& [name, prepare] : unsafe_folders) {
        SCOPED_TRACE(name);
        // Each case starts with no private folder, so leftovers from the previous case cannot
        // decide the outcome.
        std::filesystem::remove_all(private_folder);
        prepare();
        EXPECT_EQ(session_lock_file("Tessiva.exe"), cache_folder / "Tessiva.exe.lock");
        struct stat info {};
        ASSERT_EQ(::stat(cache_folder.c_str(), &info), 0);
        // The cache folder is also created owner-only.
        EXPECT_EQ(info.st_mode & 07777, 0700u);
    }
    std::filesystem::remove_all(temp / "cache");
    // A file where the cache home should be makes the cache fallback fail too, so no lock file can
    // be named.
    testing::write_text(temp / "cache", "not a folder");
    EXPECT_THROW(session_lock_file("Tessiva.exe"), Error);
    std::filesystem::remove(temp / "cache");
    std::filesystem::create_directories(cache_folder);
    ::chmod(cache_folder.c_str(), 0777);
    EXPECT_THROW(session_lock_file("Tessiva.exe"), Error);
}

TEST_F(SessionLockFileWithoutRuntimeFolder, RefusesAFolderOfAnotherUser) {
    // Changing a folder's owner needs root, so other users skip this test.
    if (::getuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    std::filesystem::create_directory(private_folder);
    ::chmod(private_folder.c_str(), 0700);
    // With the owner changed, the folder is not the caller's even though its mode is 0700.
    ASSERT_EQ(::chown(private_folder.c_str(), 65534, 65534), 0);
    EXPECT_EQ(session_lock_file("Tessiva.exe"), cache_folder / "Tessiva.exe.lock");
}

}  // namespace
}  // namespace pixmerle
