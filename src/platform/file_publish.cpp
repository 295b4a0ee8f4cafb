#include "platform/file_publish.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <system_error>

namespace pixmerle {
namespace {

constexpr std::string_view kHiddenMark = ".pixmerle-";
constexpr std::size_t kSuffixLength = 6;
constexpr char kSuffixAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

[[noreturn]] void throw_errno(int error) {
    throw std::system_error(error, std::generic_category());
}

// The hidden files of this process that have no final name yet, so a termination signal
// can remove them. Creating, publishing and removing a hidden file hold its lock.
struct HiddenFiles {
    std::mutex mutex;
    std::set<std::filesystem::path> unpublished;
    bool sealed = false;  // discard_unpublished_files() ran: no new ones
};

HiddenFiles& hidden_files() {
    static HiddenFiles files;
    return files;
}

// Long final names must not push the hidden name past the file system's 255-byte limit;
// the cut lands on a UTF-8 character boundary.
std::string shortened_name(std::string name) {
    constexpr std::size_t kMaxKeptBytes = 200;
    if (name.size() <= kMaxKeptBytes) return name;
    std::size_t cut = kMaxKeptBytes;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
    return name;
}

std::string random_suffix() {
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kSuffixAlphabet - 2);
    std::string suffix(kSuffixLength, '\0');
    for (char& c : suffix) c = kSuffixAlphabet[pick(generator)];
    return suffix;
}

std::filesystem::path folder_of(const std::filesystem::path& file) {
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

// ".<final name>.pixmerle-XXXXXX" beside `final_path`, XXXXXX fresh each call.
std::filesystem::path hidden_candidate(const std::filesystem::path& final_path) {
    return folder_of(final_path) / ("." + shortened_name(final_path.filename().string()) +
                                    std::string(kHiddenMark) + random_suffix());
}

bool is_hidden_name(std::string_view name) {
    if (name.size() < 2 + kHiddenMark.size() + kSuffixLength || name.front() != '.') return false;
    const std::string_view suffix = name.substr(name.size() - kSuffixLength);
    const std::string_view mark =
        name.substr(name.size() - kSuffixLength - kHiddenMark.size(), kHiddenMark.size());
    return mark == kHiddenMark &&
           suffix.find_first_not_of(kSuffixAlphabet) == std::string_view::npos;
}

// True when the file system has no unnamed temporary files.
bool unnamed_refused(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// True when the file system cannot rename without replacing, so linking must do it.
bool no_replace_rename_unsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == ENOTSUP;
}

// Makes the new name itself durable. Some file systems refuse to sync a folder; the name
// is then as durable as they make it.
void sync_folder_of(const std::filesystem::path& file) {
    const int folder = ::open(folder_of(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    ::fsync(folder);
    ::close(folder);
}

// Creates a hidden file beside `final_path`, locked, and records it. The lock is taken
// after the name exists, so a cleaner that removed the name in between is noticed (no
// links left) and another name is tried.
int create_hidden(const std::filesystem::path& final_path, std::filesystem::path& hidden) {
    HiddenFiles& files = hidden_files();
    const std::lock_guard lock(files.mutex);
    if (files.sealed) throw_errno(ECANCELED);
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::filesystem::path candidate = hidden_candidate(final_path);
        const int descriptor =
            ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            if (errno == EEXIST) continue;
            throw_errno(errno);
        }
        struct stat info {};
        if (::flock(descriptor, LOCK_EX) == 0 && ::fstat(descriptor, &info) == 0 &&
            info.st_nlink > 0) {
            files.unpublished.insert(candidate);
            hidden = std::move(candidate);
            return descriptor;
        }
        ::close(descriptor);
    }
    throw_errno(EEXIST);
}

void remove_hidden(const std::filesystem::path& hidden) noexcept {
    ::unlink(hidden.c_str());
    hidden_files().unpublished.erase(hidden);
}

}  // namespace

PublishingFile::PublishingFile(const std::filesystem::path& final_path, PublishMode mode,
                               std::optional<unsigned> permissions, TemporaryKind kind)
    : final_path_(final_path), mode_(mode) {
    if (kind == TemporaryKind::Automatic) {
        descriptor_ = ::open(folder_of(final_path).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (descriptor_ < 0 && !unnamed_refused(errno)) throw_errno(errno);
    }
    if (descriptor_ < 0) descriptor_ = create_hidden(final_path, hidden_path_);
    // Locked like a hidden file, for the moment a replacing publish gives it a hidden name.
    else
        ::flock(descriptor_, LOCK_EX);

    struct stat replaced {};
    if (!permissions && mode == PublishMode::ReplaceAtomically &&
        ::stat(final_path.c_str(), &replaced) == 0)
        permissions = replaced.st_mode & 07777;
    if (permissions && ::fchmod(descriptor_, static_cast<mode_t>(*permissions)) != 0) {
        const int error = errno;
        forget_hidden();
        ::close(descriptor_);
        throw_errno(error);
    }
}

PublishingFile::~PublishingFile() {
    forget_hidden();
    if (descriptor_ >= 0) ::close(descriptor_);
}

void PublishingFile::forget_hidden() noexcept {
    if (hidden_path_.empty()) return;
    const std::lock_guard lock(hidden_files().mutex);
    remove_hidden(hidden_path_);
    hidden_path_.clear();
}

void PublishingFile::write(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(descriptor_, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            throw_errno(errno);
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
}

void PublishingFile::finish() {
    // On the disk before it has its name, so a crash never leaves a short file there.
    if (::fdatasync(descriptor_) != 0) throw_errno(errno);
}

PublishOutcome PublishingFile::publish() {
    const PublishOutcome outcome = hidden() ? publish_hidden() : publish_unnamed();
    if (outcome == PublishOutcome::Published) sync_folder_of(final_path_);
    ::close(descriptor_);
    descriptor_ = -1;
    return outcome;
}

void PublishingFile::link_unnamed_to(const std::filesystem::path& name) {
    // Linking through /proc needs no privilege, unlike AT_EMPTY_PATH.
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor_);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0)
        throw_errno(errno);
}

PublishOutcome PublishingFile::publish_unnamed() {
    if (mode_ == PublishMode::NeverReplace) {
        try {
            link_unnamed_to(final_path_);  // fails when the name exists: never replaces
        } catch (const std::system_error& failure) {
            if (failure.code().value() == EEXIST) return PublishOutcome::NameTaken;
            throw;
        }
        return PublishOutcome::Published;
    }
    // A rename is the only atomic replace, and it needs a name to move: a hidden one, for
    // as long as the rename takes.
    HiddenFiles& files = hidden_files();
    const std::lock_guard lock(files.mutex);
    if (files.sealed) throw_errno(ECANCELED);
    std::filesystem::path hidden;
    for (;;) {
        hidden = hidden_candidate(final_path_);
        try {
            link_unnamed_to(hidden);
            break;
        } catch (const std::system_error& failure) {
            if (failure.code().value() != EEXIST) throw;
        }
    }
    files.unpublished.insert(hidden);
    const int renamed = ::rename(hidden.c_str(), final_path_.c_str());
    const int error = errno;
    if (renamed != 0) remove_hidden(hidden);
    files.unpublished.erase(hidden);
    if (renamed != 0) throw_errno(error);
    return PublishOutcome::Published;
}

PublishOutcome PublishingFile::publish_hidden() {
    HiddenFiles& files = hidden_files();
    const std::lock_guard lock(files.mutex);
    if (files.sealed) throw_errno(ECANCELED);
    const char* from = hidden_path_.c_str();
    const char* to = final_path_.c_str();
    int result = 0;
    if (mode_ == PublishMode::ReplaceAtomically) {
        result = ::rename(from, to);
    } else {
        result = ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
        if (result != 0 && no_replace_rename_unsupported(errno)) {
            result = ::link(from, to);
            if (result == 0) ::unlink(from);
        }
    }
    if (result != 0) {
        const int error = errno;
        remove_hidden(hidden_path_);
        hidden_path_.clear();
        if (error == EEXIST && mode_ == PublishMode::NeverReplace) return PublishOutcome::NameTaken;
        throw_errno(error);
    }
    files.unpublished.erase(hidden_path_);
    hidden_path_.clear();
    return PublishOutcome::Published;
}

PublishOutcome publish_file(const std::filesystem::path& final_path, std::string_view bytes,
                            PublishMode mode, std::optional<unsigned> permissions) {
    PublishingFile file(final_path, mode, permissions);
    file.write(bytes.data(), bytes.size());
    file.finish();
    return file.publish();
}

void remove_stale_temporaries(const std::filesystem::path& folder) noexcept {
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return;
    const int folder_descriptor = ::dirfd(listing);
    while (const dirent* entry = ::readdir(listing)) {
        if (!is_hidden_name(entry->d_name)) continue;
        const int file = ::openat(folder_descriptor, entry->d_name,
                                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (file < 0) continue;
        struct stat info {};
        // Only a process that is gone has let go of its lock.
        if (::fstat(file, &info) == 0 && S_ISREG(info.st_mode) &&
            ::flock(file, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(folder_descriptor, entry->d_name, 0);
        ::close(file);
    }
    ::closedir(listing);
}

void discard_unpublished_files() noexcept {
    HiddenFiles& files = hidden_files();
    const std::lock_guard lock(files.mutex);
    files.sealed = true;
    for (const std::filesystem::path& hidden : files.unpublished) ::unlink(hidden.c_str());
    files.unpublished.clear();
}

}  // namespace pixmerle
