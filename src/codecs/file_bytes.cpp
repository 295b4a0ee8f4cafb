/*
 * Builds the open-error text from the path in UTF-8 and the system's message, and reads a whole
 * file by way of SourceFile.
 */
#include "codecs/file_bytes.h"

#include <system_error>

#include "base/error.h"
#include "base/path_text.h"
#include "codecs/source_file.h"

namespace pixmerle {

void throw_open_error(const std::filesystem::path& path, const std::error_code& code) {
    throw Error("Cannot open file \"" + utf8_from_path(path) + "\". " + code.message());
}

std::vector<std::uint8_t> read_file_bytes(const std::filesystem::path& path) {
    return SourceFile(path).read_all();
}

}  // namespace pixmerle
