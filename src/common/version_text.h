// The program's version as the window shows it.
#pragma once

#include <filesystem>
#include <string>

namespace pixmerle {

// The decimal major version number of the running executable, read from the version
// record the build writes into it; empty when it carries none.
std::string GetMajorVersion();

// The same for the program file `executable`.
std::string major_version_of(const std::filesystem::path& executable);

}  // namespace pixmerle
