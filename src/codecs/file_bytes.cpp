#include "codecs/file_bytes.h"

#include <cerrno>
#include <fstream>
#include <limits>
#include <system_error>

#include "base/error.h"
#include "base/path_text.h"
#include "imaging/pixels/pixel_buffer.h"

namespace pixmerle {
namespace {

// The reason the last stream operation failed; the streams report it through errno.
std::error_code last_stream_error() {
    return std::error_code(errno != 0 ? errno : EIO, std::generic_category());
}

}  // namespace

void throw_open_error(const std::filesystem::path& path, const std::error_code& code) {
    throw Error("Cannot open file \"" + utf8_from_path(path) + "\". " + code.message());
}

std::uintmax_t readable_file_size(const std::filesystem::path& path) {
    std::error_code code;
    const std::filesystem::file_status status = std::filesystem::status(path, code);
    if (code) throw_open_error(path, code);
    // Looked at before opening, so a FIFO or a device is never opened (nor waited on).
    if (!std::filesystem::is_regular_file(status))
        throw Error("\"" + utf8_from_path(path) + "\" is not a regular file");
    const std::uintmax_t size = std::filesystem::file_size(path, code);
    if (code) throw_open_error(path, code);
    if (size == 0) throw Error("\"" + utf8_from_path(path) + "\" is empty");
    return size;
}

std::vector<std::uint8_t> read_file_bytes(const std::filesystem::path& path) {
    const std::uintmax_t size = readable_file_size(path);
    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file) throw_open_error(path, last_stream_error());

    if (size > std::numeric_limits<std::size_t>::max()) throw Error(kOutOfResources);
    std::vector<std::uint8_t> bytes;
    fill_new_buffer(bytes, static_cast<std::size_t>(size), 0);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (file.bad()) throw_open_error(path, last_stream_error());
    // The file may have shrunk since its size was taken; keep what was there.
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return bytes;
}

}  // namespace pixmerle
