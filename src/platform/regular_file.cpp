#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pixmerle {

RegularFile::RegularFile(const std::filesystem::path& path) {
    // O_NONBLOCK only matters for what is refused below; a regular file reads as usual.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
        error_ = errno;
        status_ = error_ == ENOENT ? Status::Missing : Status::Failed;
        return;
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        error_ = errno;
        status_ = Status::Failed;
    } else if (!S_ISREG(info.st_mode)) {
        status_ = Status::NotRegular;
    } else {
        // Later reads may wait for a slow disk as usual.
        const int flags = ::fcntl(fd_, F_GETFL);
        if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
        size_ = static_cast<std::uint64_t>(info.st_size);
        status_ = Status::Open;
        return;
    }
    ::close(fd_);
    fd_ = -1;
}

RegularFile::~RegularFile() {
    if (fd_ >= 0) ::close(fd_);
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(other.fd_), status_(other.status_), error_(other.error_), size_(other.size_) {
    other.fd_ = -1;
}

int RegularFile::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

}  // namespace pixmerle
