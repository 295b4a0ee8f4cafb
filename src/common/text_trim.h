// Trimming as the settings and the output-folder field use it.
#pragma once

#include <string>
#include <string_view>

namespace pixmerle {

// `text` without leading and trailing blanks: spaces and control characters (bytes up to
// 0x20). Bytes of multi-byte UTF-8 characters are never removed.
std::string trim_blanks(std::string_view text);

}  // namespace pixmerle
