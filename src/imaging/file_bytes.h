// Reading a whole source file into memory in one go, with the user-facing open error.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace pixmerle {

// Every byte of the file. Throws Error `Cannot open file "<path>". <system message>`
// when it cannot be opened or read, Error(kOutOfResources) when it does not fit in memory.
std::vector<std::uint8_t> read_file_bytes(const std::filesystem::path& path);

}  // namespace pixmerle
