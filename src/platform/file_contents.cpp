#include "platform/file_contents.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "imaging/error.h"
#include "platform/file_publish.h"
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

  private:
    int fd_;
};

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& file, int err) {
    throw Error(system_error_text(what, file, err));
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
    try {
        publish_file(file, contents, PublishMode::ReplaceAtomically);
    } catch (const std::system_error& failure) {
        fail("Cannot write", file, failure.code().value());
    }
}

}  // namespace pixmerle
