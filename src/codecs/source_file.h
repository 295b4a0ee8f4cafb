// A source file open for reading by a decoder that reads as it decodes, with the
// user-facing open error of read_file_bytes (file_bytes.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace pixmerle {

class SourceFile {
  public:
    // Throws read_file_bytes's errors (file_bytes.h) when it cannot be opened, is not a
    // regular file or is empty.
    explicit SourceFile(const std::filesystem::path& path);
    ~SourceFile();
    SourceFile(SourceFile&& other) noexcept;
    SourceFile& operator=(SourceFile&&) = delete;
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    std::FILE* get() const { return file_; }

    // The file's size when it was opened.
    std::uint64_t size() const { return size_; }

  private:
    std::FILE* file_;
    std::uint64_t size_;
};

}  // namespace pixmerle
