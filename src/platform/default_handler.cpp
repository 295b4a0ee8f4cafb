/*
 * Opens a target with the desktop's default application by finding xdg-open on PATH and starting
 * it detached with the target as its only argument.
 */
#include "platform/default_handler.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "base/error.h"
#include "base/user_text.h"
#include "platform/start_detached.h"

namespace pixmerle {
namespace {

// Looks the program up in PATH beforehand, so that the detached start needs no search.
std::filesystem::path find_program(std::string_view name) {
    const char* path = std::getenv("PATH");
    // When PATH is unset, these standard folders are searched.
    std::string_view folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!folders.empty()) {
        const size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        // The last folder has no colon after it; folders becomes empty and the loop ends.
        folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
        // Empty entries, as in "a::b", are skipped.
        if (folder.empty()) continue;
        std::filesystem::path candidate = std::filesystem::path(folder) / name;
        // The first executable match wins; an empty path means it was not found.
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

}  // namespace

void open_with_default_handler(const std::string& target) {
    const std::filesystem::path opener = find_program("xdg-open");
    if (opener.empty())
        throw Error(std::string(N_("无法打开 ")) + target + std::string(N_("：未安装 xdg-open")));
    start_detached(opener, {target});
}

}  // namespace pixmerle
