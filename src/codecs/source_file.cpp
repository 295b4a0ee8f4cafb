#include "codecs/source_file.h"

#include <cerrno>
#include <limits>
#include <system_error>
#include <utility>

#include "base/error.h"
#include "codecs/file_bytes.h"
#include "imaging/pixels/pixel_buffer.h"

namespace pixmerle {

SourceFile::SourceFile(const std::filesystem::path& path)
    : size_(readable_file_size(path)), path_(path) {
    errno = 0;
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr)
        throw_open_error(path, std::error_code(errno != 0 ? errno : EIO, std::generic_category()));
}

SourceFile::~SourceFile() {
    if (file_ != nullptr) std::fclose(file_);
}

SourceFile::SourceFile(SourceFile&& other) noexcept
    : file_(other.file_), size_(other.size_), path_(std::move(other.path_)) {
    other.file_ = nullptr;
}

std::vector<std::uint8_t> SourceFile::read_first(std::uint64_t count) {
    if (count > std::numeric_limits<std::size_t>::max()) throw Error(kOutOfResources);
    std::vector<std::uint8_t> bytes;
    fill_new_buffer(bytes, static_cast<std::size_t>(count), 0);
    errno = 0;
    std::rewind(file_);
    const std::size_t have = std::fread(bytes.data(), 1, bytes.size(), file_);
    if (std::ferror(file_))
        throw_open_error(path_, std::error_code(errno != 0 ? errno : EIO, std::generic_category()));
    std::rewind(file_);
    bytes.resize(have);
    return bytes;
}

}  // namespace pixmerle
