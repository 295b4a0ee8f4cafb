// Reading a whole source file into memory in one go, with the user-facing open error.
#pragma once

#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

namespace pixmerle {

// Error `Cannot open file "<path>". <message of code>`, for every reader of source files.
[[noreturn]] void throw_open_error(const std::filesystem::path& path, const std::error_code& code);

// Every byte of the file. Throws Error `Cannot open file "<path>". <system message>`
// when it cannot be opened or read, `"<path>" is not a regular file` for a folder, a FIFO
// or a device, `"<path>" is empty` for a file without bytes, and Error(kOutOfResources)
// when it does not fit in memory.
std::vector<std::uint8_t> read_file_bytes(const std::filesystem::path& path);

}  // namespace pixmerle
