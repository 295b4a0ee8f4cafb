// Where the running program's own file lives.
#pragma once

#include <filesystem>

namespace pixmerle {

// The full path of the running executable file (links resolved). Throws Error when the
// system cannot tell.
std::filesystem::path executable_path();

}  // namespace pixmerle
