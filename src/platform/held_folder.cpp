#include "platform/held_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

namespace pixmerle {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Where the folder open as `descriptor` is now, as the kernel knows it; empty when it
// cannot say (a removed folder).
std::filesystem::path location_of(int descriptor) {
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
    std::array<char, 4096> target{};
    const ssize_t length = ::readlink(self.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) == target.size()) return {};
    std::filesystem::path location(std::string(target.data(), static_cast<std::size_t>(length)));
    return location.is_absolute() ? location : std::filesystem::path();
}

// True when `inner` is `outer` or lies under it (both absolute and free of links).
bool lies_within(const std::filesystem::path& inner, const std::filesystem::path& outer) {
    auto at = inner.begin();
    for (auto part = outer.begin(); part != outer.end(); ++part, ++at)
        if (at == inner.end() || *at != *part) return false;
    return true;
}

BeneathFolder failed(BeneathFailure failure, const std::filesystem::path& part, int error = 0) {
    return {.folder = nullptr, .failure = failure, .error = error, .failed_part = part};
}

// Opens the link `name` in `parent` and keeps it only when the folder it leads to lies in
// `root`: the check is made on the descriptor that will be used.
BeneathFolder open_link_within(const HeldFolder& root, int parent, const char* name,
                               const std::filesystem::path& shown) {
    const int descriptor = ::openat(parent, name, kFolderFlags);
    if (descriptor < 0) {
        switch (errno) {
            case ELOOP:
                return failed(BeneathFailure::LinkLoop, shown);
            case ENOENT:
                return failed(BeneathFailure::LinkToNothing, shown);
            case ENOTDIR:
                return failed(BeneathFailure::NotAFolder, shown);
            default:
                return failed(BeneathFailure::System, shown, errno);
        }
    }
    const std::filesystem::path root_location = location_of(root.descriptor());
    const std::filesystem::path location = location_of(descriptor);
    if (root_location.empty() || location.empty() || !lies_within(location, root_location)) {
        ::close(descriptor);
        return failed(BeneathFailure::LinkOut, shown);
    }
    return {.folder = std::make_shared<const HeldFolder>(descriptor, root.path() / shown)};
}

// One part below `parent`: a folder opened without following a link, or a link followed
// within `root`, or created when missing (`create`).
BeneathFolder open_part(const HeldFolder& root, const HeldFolder& parent, const char* name,
                        const std::filesystem::path& shown, bool create) {
    // Another process may make or remove the part meanwhile: a few tries settle it.
    constexpr int kAttempts = 4;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int descriptor = ::openat(parent.descriptor(), name, kFolderFlags | O_NOFOLLOW);
        if (descriptor >= 0)
            return {.folder = std::make_shared<const HeldFolder>(descriptor, root.path() / shown)};
        const int error = errno;
        if (error == ENOENT) {
            if (!create) return {.folder = nullptr, .complete = false};
            if (::mkdirat(parent.descriptor(), name, 0777) != 0 && errno != EEXIST)
                return failed(BeneathFailure::System, shown, errno);
            continue;
        }
        if (error != ELOOP && error != ENOTDIR) return failed(BeneathFailure::System, shown, error);
        struct stat info {};
        if (::fstatat(parent.descriptor(), name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISLNK(info.st_mode)) return failed(BeneathFailure::NotAFolder, shown);
        return open_link_within(root, parent.descriptor(), name, shown);
    }
    return failed(BeneathFailure::System, shown, EAGAIN);
}

}  // namespace

std::shared_ptr<const HeldFolder> HeldFolder::open(const std::filesystem::path& folder) {
    const int descriptor = ::open(folder.empty() ? "." : folder.c_str(), kFolderFlags);
    if (descriptor < 0) throw std::system_error(errno, std::generic_category());
    return std::make_shared<const HeldFolder>(descriptor, folder);
}

HeldFolder::HeldFolder(int descriptor, std::filesystem::path path)
    : descriptor_(descriptor), path_(std::move(path)) {
    struct stat info {};
    if (::fstat(descriptor_, &info) == 0) {
        device_ = info.st_dev;
        inode_ = info.st_ino;
    }
}

HeldFolder::~HeldFolder() { ::close(descriptor_); }

BeneathFolder open_beneath(const std::shared_ptr<const HeldFolder>& root,
                           const std::filesystem::path& relative, bool create) {
    BeneathFolder at{.folder = root};
    std::filesystem::path shown;
    for (const std::filesystem::path& part : relative) {
        shown /= part;
        BeneathFolder next = open_part(*root, *at.folder, part.c_str(), shown, create);
        if (!next.complete) {
            at.complete = false;  // the deepest that exists stays
            return at;
        }
        if (!next.folder) return next;
        at = std::move(next);
    }
    return at;
}

long longest_name_in(const HeldFolder& folder) {
    constexpr long kUsual = 255;
    const long longest = ::fpathconf(folder.descriptor(), _PC_NAME_MAX);
    return longest > 0 ? longest : kUsual;
}

}  // namespace pixmerle
