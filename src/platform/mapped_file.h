// A file's bytes seen in place, read-only, without copying them into memory: the pages
// come from the file as they are read and may be dropped again by the system.
#pragma once

#include <cstddef>
#include <span>

namespace pixmerle {

class MappedFile {
  public:
    // Maps every byte of the open file `fd` (which stays the caller's). Throws Error,
    // saying why, when it cannot be examined or mapped. An empty file maps to no bytes.
    explicit MappedFile(int fd);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::span<const unsigned char> bytes() const { return {data_, size_}; }

  private:
    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace pixmerle
