// A source file open for reading by a decoder that reads as it decodes, with the
// user-facing open error of read_file_bytes (file_bytes.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace pixmerle {

class SourceFile {
  public:
    // Throws read_file_bytes's errors (file_bytes.h) when it cannot be opened, is not a
    // regular file (a folder, a FIFO, a device: never waited on) or is empty.
    explicit SourceFile(const std::filesystem::path& path);
    ~SourceFile();
    SourceFile(SourceFile&& other) noexcept;
    SourceFile& operator=(SourceFile&&) = delete;
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    std::FILE* get() const { return file_; }

    // The file's size when it was opened.
    std::uint64_t size() const { return size_; }

    // The first `count` bytes of the file, or fewer where it ends first (it may have shrunk
    // since it was opened), with read_file_bytes's read error and Error(kOutOfResources)
    // when they do not fit in memory. Leaves the file at its start.
    std::vector<std::uint8_t> read_first(std::uint64_t count);

    // Every byte of the file from its start (read_first of its size).
    std::vector<std::uint8_t> read_all() { return read_first(size_); }

    // The path it was opened by, as given, for the messages that name it.
    const std::filesystem::path& path() const { return path_; }

  private:
    std::FILE* file_ = nullptr;
    std::uint64_t size_ = 0;
    std::filesystem::path path_;
};

}  // namespace pixmerle
