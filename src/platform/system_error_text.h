// Error messages for failed system calls, as the user reads them.
#pragma once

#include <filesystem>
#include <string>

namespace pixmerle {

// "<what> <file>: <reason of errno_value>", e.g. "Cannot write /a/config.ini: No space left".
std::string system_error_text(const std::string& what, const std::filesystem::path& file,
                              int errno_value);

}  // namespace pixmerle
