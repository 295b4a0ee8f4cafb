// Paths to and from the UTF-8 text the rest of the program speaks (folder fields,
// messages), independent of the platform's narrow encoding.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace pixmerle {

std::filesystem::path path_from_utf8(std::string_view text);
std::string utf8_from_path(const std::filesystem::path& path);

}  // namespace pixmerle
