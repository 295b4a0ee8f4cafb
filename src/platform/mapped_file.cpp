/*
 * Maps an open file read-only and shared for the life of a MappedFile, and unmaps it in the
 * destructor; an empty file leaves no mapping at all.
 */
#include "platform/mapped_file.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/error.h"

namespace pixmerle {

MappedFile::MappedFile(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        throw Error(std::string("Cannot examine a file: ") + std::strerror(errno));
    // mmap refuses a zero length, so an empty file keeps a null pointer and a size of zero.
    if (info.st_size == 0) return;
    void* mapped =
        ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED)
        throw Error(std::string("Cannot map a file: ") + std::strerror(errno));
    data_ = static_cast<const unsigned char*>(mapped);
    size_ = static_cast<std::size_t>(info.st_size);
    ::madvise(mapped, size_, MADV_SEQUENTIAL);
}

MappedFile::~MappedFile() {
    if (data_ != nullptr) ::munmap(const_cast<unsigned char*>(data_), size_);
}

}  // namespace pixmerle
