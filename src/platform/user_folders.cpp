/*
 * Finds the per-user settings and cache folders by the XDG rules, and creates folders with private
 * permissions. Each lookup tries its own variable first, then $HOME, then the password database,
 * and accepts only an absolute path at every step.
 */
#include "platform/user_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "base/error.h"
#include "platform/system_error_text.h"

namespace pixmerle {
namespace {

// Relative values are ignored, as the XDG rules say: they would depend on the working folder.
std::optional<std::filesystem::path> absolute_variable(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable, an empty one (its first byte is the terminator) and a relative one all
    // give nullopt.
    if (value == nullptr || value[0] != '/') return std::nullopt;
    return std::filesystem::path(value);
}

std::optional<std::filesystem::path> password_database_home() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no limit to report, and 16384 bytes are used then. A record
    // that does not fit makes getpwuid_r fail, which gives nullopt just as a missing entry does.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/') {
        return std::nullopt;
    }
    return std::filesystem::path(found->pw_dir);
}

std::optional<std::filesystem::path> xdg_home(const char* variable, const char* under_home) {
    if (auto set = absolute_variable(variable)) return set;
    std::optional<std::filesystem::path> home = absolute_variable("HOME");
    if (!home) home = password_database_home();
    if (!home) return std::nullopt;
    return *home / under_home;
}

}  // namespace

std::optional<std::filesystem::path> user_config_home() {
    return xdg_home("XDG_CONFIG_HOME", ".config");
}

std::optional<std::filesystem::path> user_cache_home() {
    return xdg_home("XDG_CACHE_HOME", ".cache");
}

void create_private_folders(const std::filesystem::path& folder) {
    std::filesystem::path partial;
    for (const std::filesystem::path& part : folder) {
        partial /= part;
        // EEXIST lets existing folders pass unchanged, such as the "/" of an absolute path. A file
        // of that name also passes here, so the next mkdir fails beneath it, or the stat below
        // refuses it.
        if (::mkdir(partial.c_str(), 0700) == 0 || errno == EEXIST) continue;
        throw Error(system_error_text("Cannot create", partial, errno));
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        throw Error(system_error_text("Cannot create", folder, ENOTDIR));
    }
}

}  // namespace pixmerle
