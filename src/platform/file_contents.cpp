#include "platform/file_contents.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "base/error.h"
#include "platform/system_error_text.h"

namespace pixmerle {
namespace {

// Closes a descriptor on every path out of a function.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closes now and reports the result: a failed close may be the first sign of a lost write.
    int close_now() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

  private:
    int fd_;
};

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& file, int err) {
    throw Error(system_error_text(what, file, err));
}

bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// Creates a fresh temporary file beside `file`; its name is unique in this process and
// O_EXCL guards against any other.
int create_temporary_beside(const std::filesystem::path& file, std::filesystem::path& temporary) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = file;
        temporary += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Makes the rename itself durable.
void sync_folder_of(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
}

}  // namespace

std::optional<std::string> read_file_contents(const std::filesystem::path& file) {
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT) return std::nullopt;
        fail("Cannot open", file, errno);
    }
    std::string contents;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got == 0) return contents;
        if (got < 0) {
            if (errno == EINTR) continue;
            fail("Cannot read", file, errno);
        }
        contents.append(buffer, static_cast<size_t>(got));
    }
}

void replace_file_contents(const std::filesystem::path& file, std::string_view contents) {
    struct stat existing {};
    const bool keep_mode = ::stat(file.c_str(), &existing) == 0;

    std::filesystem::path temporary;
    FileDescriptor fd(create_temporary_beside(file, temporary));
    if (fd.get() < 0) fail("Cannot write", file, errno);

    int err = 0;
    if (keep_mode && ::fchmod(fd.get(), existing.st_mode & 07777) != 0) err = errno;
    if (err == 0 && !write_all(fd.get(), contents)) err = errno;
    if (err == 0 && ::fsync(fd.get()) != 0) err = errno;
    if (fd.close_now() != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(temporary.c_str(), file.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(temporary.c_str());
        fail("Cannot write", file, err);
    }
    sync_folder_of(file);
}

}  // namespace pixmerle
