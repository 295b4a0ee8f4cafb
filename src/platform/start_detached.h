// Starting another program that outlives this one.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pixmerle {

// Runs `executable` in a new session with `arguments` (argv[1..]; no shell is involved, so
// no text is ever interpreted), the current working folder and environment (LANGUAGE as the
// user set it: platform/message_catalogue.h), and returns without waiting for it. The
// program is not a child of this process, so it never lingers as a zombie. Throws Error,
// naming the file and the reason, when it cannot be started.
void start_detached(const std::filesystem::path& executable,
                    const std::vector<std::string>& arguments = {});

}  // namespace pixmerle
