/*
 * Opens a source once through RegularFile, checks its type and size on the open descriptor, and
 * then hands that descriptor to a stdio FILE that SourceFile closes when it is destroyed.
 * read_first rewinds before and after reading, so callers always find the file at its start.
 */
#include "codecs/source_file.h"

#include <cerrno>
#include <limits>
#include <system_error>
#include <utility>

#include "base/error.h"
#include "base/path_text.h"
#include "codecs/file_bytes.h"
#include "imaging/pixels/large_buffer.h"
#include "platform/regular_file.h"

namespace pixmerle {

namespace {

[[noreturn]] void throw_errno_open_error(const std::filesystem::path& path, int error) {
    // An errno of 0 is mapped to EIO, so a failure that left no cause still reports a nonzero
    // error.
    throw_open_error(path, std::error_code(error != 0 ? error : EIO, std::generic_category()));
}

}  // namespace

// One open, then every check on the open file: a file swapped between a look by path and
// the open could be a FIFO that blocks the run for ever.
SourceFile::SourceFile(const std::filesystem::path& path) : path_(path) {
    RegularFile opened(path);
    switch (opened.status()) {
        case RegularFile::Status::Open:
            break;
        case RegularFile::Status::NotRegular:
            throw Error("\"" + utf8_from_path(path) + "\" is not a regular file");
        case RegularFile::Status::Missing:
        case RegularFile::Status::Failed:
            throw_errno_open_error(path, opened.error());
    }
    if (opened.size() == 0) throw Error("\"" + utf8_from_path(path) + "\" is empty");
    size_ = opened.size();
    // Cleared so that a stale errno is not reported if fdopen fails without setting it.
    errno = 0;
    file_ = ::fdopen(opened.fd(), "rb");
    if (file_ == nullptr) throw_errno_open_error(path, errno);
    // Called only after fdopen has succeeded, so on every throw above, `opened` still holds the
    // descriptor.
    opened.release();
}

SourceFile::~SourceFile() {
    if (file_ != nullptr) std::fclose(file_);
}

SourceFile::SourceFile(SourceFile&& other) noexcept
    : file_(other.file_), size_(other.size_), path_(std::move(other.path_)) {
    // Nulls the source's pointer so that its destructor does not close the moved FILE.
    other.file_ = nullptr;
}

std::vector<std::uint8_t> SourceFile::read_first(std::uint64_t count) {
    // A count larger than size_t can hold cannot be allocated, which can happen where size_t is 32
    // bits.
    if (count > std::numeric_limits<std::size_t>::max()) throw Error(kOutOfResources);
    std::vector<std::uint8_t> bytes;
    fill_new_buffer(bytes, static_cast<std::size_t>(count), 0);
    errno = 0;
    std::rewind(file_);
    const std::size_t have = std::fread(bytes.data(), 1, bytes.size(), file_);
    // Only a real read error throws. A short read means the file shrank, and the resize below
    // trims the buffer to what was read.
    if (std::ferror(file_)) throw_errno_open_error(path_, errno);
    // Leaves the file at its start for the decoder that reads next.
    std::rewind(file_);
    bytes.resize(have);
    return bytes;
}

}  // namespace pixmerle
