#include "codecs/source_file.h"

#include <cerrno>
#include <system_error>

#include "codecs/file_bytes.h"

namespace pixmerle {

SourceFile::SourceFile(const std::filesystem::path& path) : size_(readable_file_size(path)) {
    errno = 0;
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr)
        throw_open_error(path, std::error_code(errno != 0 ? errno : EIO, std::generic_category()));
}

SourceFile::~SourceFile() {
    if (file_ != nullptr) std::fclose(file_);
}

SourceFile::SourceFile(SourceFile&& other) noexcept : file_(other.file_), size_(other.size_) {
    other.file_ = nullptr;
}

}  // namespace pixmerle
