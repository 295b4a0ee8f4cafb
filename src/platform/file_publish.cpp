#include "platform/file_publish.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace pixmerle {
namespace {

constexpr std::string_view kHiddenMark = ".pixmerle-";
constexpr std::size_t kSuffixLength = 6;
constexpr char kSuffixAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

[[noreturn]] void throw_errno(int error) {
    throw std::system_error(error, std::generic_category());
}

// Which folder, however it was reached.
using FolderKey = std::pair<dev_t, ino_t>;

FolderKey key_of(const HeldFolder& folder) { return {folder.device(), folder.inode()}; }

// A journal: the hidden names one process made in one folder, each recorded before the
// file is made ("+name\0"), and withdrawn ("-name\0") when the name turned out to be
// another's. Held locked while the process lives, so a cleaner knows it is not stale.
struct Journal {
    std::shared_ptr<const HeldFolder> folder;
    int descriptor = -1;
    std::string name;
    int live_files = 0;  // hidden files of this process in the folder
    // Those of them that have no final name yet, so a termination signal can remove them.
    std::set<std::string> unpublished;
};

// The journals of this process's hidden files, by folder. Creating, publishing and
// removing a hidden file hold the lock.
struct HiddenFiles {
    std::mutex mutex;
    std::map<FolderKey, Journal> journals;
    bool sealed = false;  // discard_unpublished_files() ran: no new ones
};

HiddenFiles& hidden_files() {
    static HiddenFiles files;
    return files;
}

// The folders that got names since they were last synced.
struct PublishedFolders {
    std::mutex mutex;
    std::map<FolderKey, std::shared_ptr<const HeldFolder>> unsynced;
};

PublishedFolders& published_folders() {
    static PublishedFolders folders;
    return folders;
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

std::string name_of(const std::filesystem::path& file) { return file.filename().string(); }

bool is_suffix(std::string_view text) {
    return text.size() == kSuffixLength &&
           text.find_first_not_of(kSuffixAlphabet) == std::string_view::npos;
}

// ".<final name>.pixmerle-XXXXXX" for `final_name`, XXXXXX fresh each call.
std::string hidden_candidate(const std::string& final_name) {
    return "." + shortened_name(final_name) + std::string(kHiddenMark) + random_suffix();
}

bool is_hidden_name(std::string_view name) {
    if (name.size() < 2 + kHiddenMark.size() + kSuffixLength || name.front() != '.') return false;
    const std::string_view suffix = name.substr(name.size() - kSuffixLength);
    const std::string_view mark =
        name.substr(name.size() - kSuffixLength - kHiddenMark.size(), kHiddenMark.size());
    return mark == kHiddenMark && is_suffix(suffix) && name.find('/') == std::string_view::npos;
}

constexpr std::string_view kJournalPrefix = ".pixmerle-journal-";
// The journal's first bytes: a file of a journal's name without them is not one.
constexpr std::string_view kJournalStart = "pixmerle temporary files\n";
// A journal longer than this is not one of ours (or is damaged): left alone.
constexpr off_t kMaxJournalBytes = off_t{64} << 20;

bool is_journal_name(std::string_view name) {
    return name.starts_with(kJournalPrefix) && is_suffix(name.substr(kJournalPrefix.size()));
}

void write_all(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throw_errno(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// The locked journal of this process in `folder`, made when it has none. The lock is taken
// after the name exists, so a cleaner that removed the name in between (an empty journal
// nobody holds is removed) is noticed.
Journal& journal_in(HiddenFiles& files, const std::shared_ptr<const HeldFolder>& folder) {
    const FolderKey key = key_of(*folder);
    Journal& journal = files.journals[key];
    if (journal.descriptor >= 0) return journal;
    for (;;) {
        std::string name = std::string(kJournalPrefix) + random_suffix();
        const int descriptor = ::openat(folder->descriptor(), name.c_str(),
                                        O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
        if (descriptor < 0) {
            if (errno == EEXIST) continue;
            const int error = errno;
            files.journals.erase(key);
            throw_errno(error);
        }
        struct stat info {};
        if (::flock(descriptor, LOCK_EX) == 0 && ::fstat(descriptor, &info) == 0 &&
            info.st_nlink > 0) {
            try {
                write_all(descriptor, kJournalStart);
            } catch (...) {
                ::unlinkat(folder->descriptor(), name.c_str(), 0);
                ::close(descriptor);
                files.journals.erase(key);
                throw;
            }
            journal.folder = folder;
            journal.descriptor = descriptor;
            journal.name = std::move(name);
            return journal;
        }
        ::close(descriptor);
    }
}

void record(Journal& journal, char what, const std::string& hidden) {
    std::string entry(1, what);
    entry += hidden;
    entry += '\0';
    write_all(journal.descriptor, entry);
}

void close_journal(Journal& journal) noexcept {
    ::unlinkat(journal.folder->descriptor(), journal.name.c_str(), 0);
    ::close(journal.descriptor);
}

// One hidden file of the folder is gone (published or removed); the journal goes with the
// last one.
void release_journal_entry(HiddenFiles& files, const HeldFolder& folder) noexcept {
    const auto at = files.journals.find(key_of(folder));
    if (at == files.journals.end() || --at->second.live_files > 0) return;
    close_journal(at->second);
    files.journals.erase(at);
}

// A fresh hidden name for `final_name` in `folder`, recorded in the folder's journal and
// then created by `make` (false when another file has the name): a name is in the journal
// before its file exists, so no kill can leave an unrecorded one.
template <class Make>
std::string make_recorded_hidden(HiddenFiles& files,
                                 const std::shared_ptr<const HeldFolder>& folder,
                                 const std::string& final_name, Make make) {
    Journal& journal = journal_in(files, folder);
    ++journal.live_files;
    try {
        constexpr int kAttempts = 100;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            std::string candidate = hidden_candidate(final_name);
            record(journal, '+', candidate);
            if (make(candidate.c_str())) {
                journal.unpublished.insert(candidate);
                return candidate;
            }
            record(journal, '-', candidate);  // another file's name: never to be removed
        }
        throw_errno(EEXIST);
    } catch (...) {
        release_journal_entry(files, *folder);
        throw;
    }
}

// True when the file system has no unnamed temporary files.
bool unnamed_refused(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// True when the file system cannot rename without replacing, so linking must do it.
bool no_replace_rename_unsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == ENOTSUP;
}

void note_published_folder(const std::shared_ptr<const HeldFolder>& folder) {
    PublishedFolders& folders = published_folders();
    const std::lock_guard lock(folders.mutex);
    folders.unsynced.emplace(key_of(*folder), folder);
}

// Creates a hidden file for `final_name` in `folder`, locked, and records it. The lock is
// taken after the name exists, so a cleaner that removed the name in between is noticed
// (no links left) and another name is tried.
int create_hidden(const std::shared_ptr<const HeldFolder>& folder, const std::string& final_name,
                  std::string& hidden) {
    HiddenFiles& files = hidden_files();
    const std::lock_guard lock(files.mutex);
    if (files.sealed) throw_errno(ECANCELED);
    int descriptor = -1;
    hidden = make_recorded_hidden(files, folder, final_name, [&](const char* name) {
        descriptor =
            ::openat(folder->descriptor(), name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            if (errno == EEXIST) return false;
            throw_errno(errno);
        }
        struct stat info {};
        if (::flock(descriptor, LOCK_EX) == 0 && ::fstat(descriptor, &info) == 0 &&
            info.st_nlink > 0)
            return true;
        ::close(descriptor);
        return false;
    });
    return descriptor;
}

// The hidden name has left the folder or is about to (published or removed).
void forget_recorded(const HeldFolder& folder, const std::string& hidden) noexcept {
    HiddenFiles& files = hidden_files();
    const auto at = files.journals.find(key_of(folder));
    if (at != files.journals.end()) at->second.unpublished.erase(hidden);
    release_journal_entry(files, folder);
}

void remove_hidden(const HeldFolder& folder, const std::string& hidden) noexcept {
    ::unlinkat(folder.descriptor(), hidden.c_str(), 0);
    forget_recorded(folder, hidden);
}

}  // namespace

PublishingFile::PublishingFile(const std::filesystem::path& final_path, PublishMode mode,
                               std::optional<unsigned> permissions, TemporaryKind kind)
    : PublishingFile(HeldFolder::open(folder_of(final_path)), final_path, mode, permissions, kind) {
}

PublishingFile::PublishingFile(std::shared_ptr<const HeldFolder> folder,
                               const std::filesystem::path& final_path, PublishMode mode,
                               std::optional<unsigned> permissions, TemporaryKind kind)
    : folder_(std::move(folder)), final_path_(final_path), mode_(mode) {
    if (kind == TemporaryKind::Automatic) {
        descriptor_ = ::openat(folder_->descriptor(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (descriptor_ < 0 && !unnamed_refused(errno)) throw_errno(errno);
    }
    if (descriptor_ < 0) descriptor_ = create_hidden(folder_, name_of(final_path), hidden_name_);
    // Locked like a hidden file, for the moment a replacing publish gives it a hidden name.
    else
        ::flock(descriptor_, LOCK_EX);

    struct stat replaced {};
    if (!permissions && mode == PublishMode::ReplaceAtomically &&
        ::fstatat(folder_->descriptor(), name_of(final_path).c_str(), &replaced, 0) == 0)
        permissions = replaced.st_mode & 07777;
    if (permissions && ::fchmod(descriptor_, static_cast<mode_t>(*permissions)) != 0) {
        const int error = errno;
        forget_hidden();
        ::close(descriptor_);
        throw_errno(error);
    }
}

PublishingFile::PublishingFile(PublishingFile&& other) noexcept
    : folder_(std::move(other.folder_)),
      final_path_(std::move(other.final_path_)),
      hidden_name_(std::exchange(other.hidden_name_, {})),
      mode_(other.mode_),
      descriptor_(std::exchange(other.descriptor_, -1)),
      size_(other.size_) {}

PublishingFile::~PublishingFile() {
    forget_hidden();
    if (descriptor_ >= 0) ::close(descriptor_);
}

void PublishingFile::forget_hidden() noexcept {
    if (hidden_name_.empty()) return;
    const std::lock_guard lock(hidden_files().mutex);
    remove_hidden(*folder_, hidden_name_);
    hidden_name_.clear();
}

void PublishingFile::write(const void* data, std::size_t size) {
    write_all(descriptor_, {static_cast<const char*>(data), size});
    size_ += size;
}

void PublishingFile::set_modified_time(std::filesystem::file_time_type time) {
    const auto since_epoch = std::chrono::file_clock::to_sys(time).time_since_epoch();
    const auto seconds = std::chrono::floor<std::chrono::seconds>(since_epoch);
    const timespec times[2] = {
        {.tv_sec = 0, .tv_nsec = UTIME_OMIT},
        {.tv_sec = static_cast<time_t>(seconds.count()),
         .tv_nsec = static_cast<long>(
             std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - seconds).count())},
    };
    if (::futimens(descriptor_, times) != 0) throw_errno(errno);
}

void PublishingFile::finish() {
    // On the disk before it has its name, so a crash never leaves a short file there.
    if (::fdatasync(descriptor_) != 0) throw_errno(errno);
}

bool PublishingFile::move_on(const NextName& next_name) {
    if (!next_name) return false;
    std::filesystem::path next = next_name(final_path_);
    if (next.empty()) return false;
    final_path_ = std::move(next);
    return true;
}

PublishOutcome PublishingFile::publish(const NextName& next_name) {
    const PublishOutcome outcome =
        hidden() ? publish_hidden(next_name) : publish_unnamed(next_name);
    if (outcome == PublishOutcome::Published) note_published_folder(folder_);
    ::close(descriptor_);
    descriptor_ = -1;
    return outcome;
}

void PublishingFile::link_unnamed_to(const char* name) {
    // Linking through /proc needs no privilege, unlike AT_EMPTY_PATH.
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor_);
    if (::linkat(AT_FDCWD, self.c_str(), folder_->descriptor(), name, AT_SYMLINK_FOLLOW) != 0)
        throw_errno(errno);
}

PublishOutcome PublishingFile::publish_unnamed(const NextName& next_name) {
    if (mode_ == PublishMode::NeverReplace) {
        for (;;) {
            try {
                // Fails when the name exists: never replaces.
                link_unnamed_to(name_of(final_path_).c_str());
                return PublishOutcome::Published;
            } catch (const std::system_error& failure) {
                if (failure.code().value() != EEXIST) throw;
            }
            if (!move_on(next_name)) return PublishOutcome::NameTaken;
        }
    }
    // A rename is the only atomic replace, and it needs a name to move: a hidden one, for
    // as long as the rename takes.
    HiddenFiles& files = hidden_files();
    const std::lock_guard lock(files.mutex);
    if (files.sealed) throw_errno(ECANCELED);
    const int folder = folder_->descriptor();
    const std::string hidden =
        make_recorded_hidden(files, folder_, name_of(final_path_), [&](const char* name) {
            try {
                link_unnamed_to(name);
                return true;
            } catch (const std::system_error& failure) {
                if (failure.code().value() != EEXIST) throw;
                return false;
            }
        });
    const int renamed = ::renameat(folder, hidden.c_str(), folder, name_of(final_path_).c_str());
    const int error = errno;
    if (renamed != 0) ::unlinkat(folder, hidden.c_str(), 0);
    forget_recorded(*folder_, hidden);
    if (renamed != 0) throw_errno(error);
    return PublishOutcome::Published;
}

PublishOutcome PublishingFile::publish_hidden(const NextName& next_name) {
    HiddenFiles& files = hidden_files();
    const std::lock_guard lock(files.mutex);
    if (files.sealed) throw_errno(ECANCELED);
    const int folder = folder_->descriptor();
    const char* from = hidden_name_.c_str();
    int result = 0;
    int error = 0;
    if (mode_ == PublishMode::ReplaceAtomically) {
        result = ::renameat(folder, from, folder, name_of(final_path_).c_str());
        error = errno;
    } else {
        do {
            const std::string to = name_of(final_path_);
            result = ::renameat2(folder, from, folder, to.c_str(), RENAME_NOREPLACE);
            if (result != 0 && no_replace_rename_unsupported(errno)) {
                result = ::linkat(folder, from, folder, to.c_str(), 0);
                if (result == 0) ::unlinkat(folder, from, 0);
            }
            error = errno;
        } while (result != 0 && error == EEXIST && move_on(next_name));
    }
    if (result != 0) {
        remove_hidden(*folder_, hidden_name_);
        hidden_name_.clear();
        if (error == EEXIST && mode_ == PublishMode::NeverReplace) return PublishOutcome::NameTaken;
        throw_errno(error);
    }
    forget_recorded(*folder_, hidden_name_);
    hidden_name_.clear();
    return PublishOutcome::Published;
}

PublishOutcome publish_file(const std::filesystem::path& final_path, std::string_view bytes,
                            PublishMode mode, std::optional<unsigned> permissions) {
    PublishingFile file(final_path, mode, permissions);
    file.write(bytes.data(), bytes.size());
    file.finish();
    const PublishOutcome outcome = file.publish();
    sync_published_folders();
    return outcome;
}

void sync_published_folders() noexcept {
    PublishedFolders& folders = published_folders();
    std::map<FolderKey, std::shared_ptr<const HeldFolder>> unsynced;
    {
        const std::lock_guard lock(folders.mutex);
        unsynced.swap(folders.unsynced);
    }
    // Some file systems refuse to sync a folder; its names are then as durable as they
    // make them.
    for (const auto& [key, folder] : unsynced) ::fsync(folder->descriptor());
}

namespace {

// Opens `name` in the folder if it is a regular file (never following a link, never
// blocking on a FIFO) that no live process holds, and keeps it locked.
int open_unheld(int folder, const char* name, struct stat& info) {
    const int file = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) return -1;
    // Only a process that is gone has let go of its lock.
    if (::fstat(file, &info) == 0 && S_ISREG(info.st_mode) && ::flock(file, LOCK_EX | LOCK_NB) == 0)
        return file;
    ::close(file);
    errno = EBUSY;
    return -1;
}

// The hidden names a journal still records, or nullopt when the file is not a journal.
std::optional<std::set<std::string>> recorded_names(int journal, off_t size) {
    if (size > kMaxJournalBytes) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t read = ::read(journal, bytes.data() + got, bytes.size() - got);
        if (read < 0 && errno == EINTR) continue;
        if (read <= 0) return std::nullopt;
        got += static_cast<std::size_t>(read);
    }
    if (!bytes.starts_with(kJournalStart)) return std::nullopt;
    std::set<std::string> names;
    std::string_view entries = std::string_view(bytes).substr(kJournalStart.size());
    // Entries are whole up to the last NUL; a kill may cut the last one short.
    while (!entries.empty()) {
        const std::size_t end = entries.find('\0');
        if (end == std::string_view::npos) break;
        const std::string name(entries.substr(1, end - 1));
        if (entries.front() == '+')
            names.insert(name);
        else if (entries.front() == '-')
            names.erase(name);
        entries.remove_prefix(end + 1);
    }
    return names;
}

// Removes the files a stale journal records; true when none of them is left.
bool remove_recorded(int folder, const std::set<std::string>& names) {
    bool all_gone = true;
    for (const std::string& name : names) {
        if (!is_hidden_name(name)) continue;
        struct stat info {};
        const int file = open_unheld(folder, name.c_str(), info);
        if (file >= 0) {
            if (::unlinkat(folder, name.c_str(), 0) != 0) all_gone = false;
            ::close(file);
        } else if (errno != ENOENT) {
            all_gone = false;
        }
    }
    return all_gone;
}

}  // namespace

void remove_stale_temporaries(const HeldFolder& folder) noexcept {
    // A descriptor of its own, so the listing does not move the held one's position.
    const int listed = ::openat(folder.descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return;
    DIR* listing = ::fdopendir(listed);
    if (listing == nullptr) {
        ::close(listed);
        return;
    }
    const int folder_descriptor = folder.descriptor();
    std::vector<std::string> journals;
    while (const dirent* entry = ::readdir(listing))
        if (is_journal_name(entry->d_name)) journals.emplace_back(entry->d_name);
    for (const std::string& name : journals) {
        struct stat info {};
        const int journal = open_unheld(folder_descriptor, name.c_str(), info);
        if (journal < 0) continue;
        try {
            // Empty: its process was killed before it wrote the first line, so before it
            // made any file.
            const std::optional<std::set<std::string>> names =
                info.st_size == 0 ? std::set<std::string>{} : recorded_names(journal, info.st_size);
            if (names && remove_recorded(folder_descriptor, *names))
                ::unlinkat(folder_descriptor, name.c_str(), 0);
        } catch (const std::bad_alloc&) {
            // Left for a later run.
        }
        ::close(journal);
    }
    ::closedir(listing);
}

void remove_stale_temporaries(const std::filesystem::path& folder) noexcept {
    try {
        remove_stale_temporaries(*HeldFolder::open(folder));
    } catch (const std::exception&) {
        // Nothing to clean where the folder cannot be opened.
    }
}

void discard_unpublished_files() noexcept {
    HiddenFiles& files = hidden_files();
    const std::lock_guard lock(files.mutex);
    files.sealed = true;
    for (auto& [key, journal] : files.journals) {
        for (const std::string& hidden : journal.unpublished)
            ::unlinkat(journal.folder->descriptor(), hidden.c_str(), 0);
        close_journal(journal);
    }
    files.journals.clear();
}

}  // namespace pixmerle
