// Reading a whole source file into memory in one go, with the user-facing open error.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pixmerle {

// The path as UTF-8 text, for messages.
std::string path_text(const std::filesystem::path& path);

// Every byte of the file. Throws Error `Cannot open file "<path>". <system message>`
// when it cannot be opened or read, `"<path>" is not a regular file` for a folder, a FIFO
// or a device, `"<path>" is empty` for a file without bytes, and Error(kOutOfResources)
// when it does not fit in memory.
std::vector<std::uint8_t> read_file_bytes(const std::filesystem::path& path);

}  // namespace pixmerle
