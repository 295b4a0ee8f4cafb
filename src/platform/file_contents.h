// Reading and replacing whole small files (settings). Replacing is atomic: a reader sees
// either the old contents or the new ones, never a mix, even after a crash.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pixmerle {

// Settings files are small; a larger one is not read at all.
inline constexpr std::uint64_t kMaxContentsBytes = std::uint64_t{4} << 20;

// The bytes of `file`; nullopt when it does not exist. Throws Error, naming the file and
// the reason, when it exists but cannot be read, is not a regular file (a FIFO or a
// device is never waited on nor read) or holds more than kMaxContentsBytes.
std::optional<std::string> read_file_contents(const std::filesystem::path& file);

// Makes `file` hold exactly `contents`, replacing it atomically (file_publish.h). An
// existing file keeps its permission bits; a new one gets the usual ones (0666 less the
// umask). Throws Error, naming the file and the reason, on failure; `file` is then
// untouched and no temporary file remains.
void replace_file_contents(const std::filesystem::path& file, std::string_view contents);

}  // namespace pixmerle
