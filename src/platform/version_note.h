// The version record that the build places in the executable (see
// cmake/PixmerleVersionNote.cmake): an ELF note named "Pixmerle", type 1, whose descriptor
// holds four 16-bit numbers major, minor, patch, tweak in the file's byte order.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace pixmerle {

using FileVersion = std::array<std::uint16_t, 4>;  // major, minor, patch, tweak

// The version record of the ELF file `file`; nullopt when the file cannot be read, is not
// a well-formed ELF file or carries no such record. Every offset and size in the file is
// checked against the file's length before it is used.
std::optional<FileVersion> read_version_note(const std::filesystem::path& file);

}  // namespace pixmerle
