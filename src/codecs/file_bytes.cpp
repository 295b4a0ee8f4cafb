#include "codecs/file_bytes.h"

#include <system_error>

#include "base/error.h"
#include "base/path_text.h"
#include "codecs/source_file.h"

namespace pixmerle {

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
    return SourceFile(path).read_all();
}

}  // namespace pixmerle
