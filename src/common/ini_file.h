// The settings file format: UTF-8 text of "[section]" lines and "key=value" lines; lines
// starting with ";" or "#" are comments. Section and key names are compared without regard
// to ASCII case and to the blanks around them; values are taken exactly as stored, from
// after the first "=" to the end of the line. When a name occurs twice, the first counts.
// A leading UTF-8 byte-order mark and "\r\n" line ends are accepted and kept.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pixmerle {

// The value of `key` in `section` of `ini_text`; nullopt when either is missing.
std::optional<std::string> ini_lookup(std::string_view ini_text, std::string_view section,
                                      std::string_view key);

// `ini_text` with `key` of `section` set to `value`: the key's line is rewritten in place,
// or the key is added at the end of its section, or the section is added at the end of the
// text. Every other line stays as it was. Throws Error when `value` holds a line break.
std::string ini_assign(std::string_view ini_text, std::string_view section, std::string_view key,
                       std::string_view value);

// ini_lookup on the file; a missing or unreadable file reads as missing keys.
std::optional<std::string> read_ini_value(const std::filesystem::path& file,
                                          std::string_view section, std::string_view key);

// ini_assign on the file (created when missing), replacing it atomically. Throws Error,
// naming the file and the reason, when it cannot be read or written; it then keeps its old
// contents.
void write_ini_value(const std::filesystem::path& file, std::string_view section,
                     std::string_view key, std::string_view value);

}  // namespace pixmerle
