// Opening a file that must be a regular one, so that what is checked is what is read: the
// path is opened once, without waiting (a FIFO or a device swapped in for the file after
// any earlier look never blocks the open), and the open descriptor itself is examined.
// Every read of the file then goes through that descriptor.
#pragma once

#include <cstdint>
#include <filesystem>

namespace pixmerle {

class RegularFile {
  public:
    enum class Status {
        Open,        // fd() reads the file; size() is its length when opened
        Missing,     // nothing of that name
        NotRegular,  // a folder, a FIFO, a device or a socket: closed again unread
        Failed,      // it could not be opened or examined: error() tells why
    };

    // Opens `path` for reading (close-on-exec).
    explicit RegularFile(const std::filesystem::path& path);
    ~RegularFile();
    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&&) = delete;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    Status status() const { return status_; }
    int error() const { return error_; }  // the errno of Missing or Failed
    int fd() const { return fd_; }
    std::uint64_t size() const { return size_; }

    // Hands the descriptor over to the caller, who closes it from then on.
    int release();

  private:
    int fd_ = -1;
    Status status_ = Status::Failed;
    int error_ = 0;
    std::uint64_t size_ = 0;
};

}  // namespace pixmerle
