// The per-user folders of the XDG base-directory rules, for a program that cannot keep its
// files beside itself.
#pragma once

#include <filesystem>
#include <optional>

namespace pixmerle {

// The folder for per-user settings: $XDG_CONFIG_HOME when it holds an absolute path, else
// "<home>/.config", home being $HOME when absolute, else the user's entry in the password
// database. nullopt when no home can be found.
std::optional<std::filesystem::path> user_config_home();

// The folder for per-user files that may be lost: $XDG_CACHE_HOME when absolute, else
// "<home>/.cache" (home as for user_config_home). nullopt when no home can be found.
std::optional<std::filesystem::path> user_cache_home();

// Creates `folder` and every missing folder above it with mode 0700, as the XDG rules ask
// for folders made on the user's behalf; folders that exist are left as they are. Throws
// Error, naming the folder and the reason, when one cannot be created.
void create_private_folders(const std::filesystem::path& folder);

}  // namespace pixmerle
