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
#include <utility>
#include <vector>

namespace pixmerle {

// The value of `key` in `section` of `ini_text`; nullopt when either is missing.
std::optional<std::string> ini_lookup(std::string_view ini_text, std::string_view section,
                                      std::string_view key);

// `ini_text` with `key` of `section` set to `value`: the key's line is rewritten in place,
// or the key is added at the end of its section, or the section is added at the end of the
// text. Every other line stays as it was. Throws Error when `value` holds a line break.
std::string ini_assign(std::string_view ini_text, std::string_view section, std::string_view key,
                       std::string_view value);

// `ini_text` without the line of `key` in `section`; unchanged when there is none. Every
// other line stays as it was.
std::string ini_remove(std::string_view ini_text, std::string_view section, std::string_view key);

// The name of every "[section]" line, in file order.
std::vector<std::string> ini_sections(std::string_view ini_text);

using IniEntries = std::vector<std::pair<std::string, std::string>>;

// Every key=value line of `section` (the first of that name), keys trimmed, values as
// stored; comments and lines without "=" are left out.
IniEntries ini_entries(std::string_view ini_text, std::string_view section);

struct IniSection {
    std::string name;
    IniEntries entries;  // as ini_entries gives them
};

// Every section of `ini_text` with its entries, in file order, repeated names included (a
// reader that takes the first of a name skips the others), read in one pass.
std::vector<IniSection> ini_sections_with_entries(std::string_view ini_text);

// `ini_text` with `section` holding exactly `entries` (replacing the section's lines in
// place, or added at the end), or with the section removed when `entries` is nullopt.
// Every other line stays as it was. Throws Error when a key or value holds a line break
// or a key holds "=".
std::string ini_set_section(std::string_view ini_text, std::string_view section,
                            const std::optional<IniEntries>& entries);

// ini_lookup on the file; a missing or unreadable file reads as missing keys.
std::optional<std::string> read_ini_value(const std::filesystem::path& file,
                                          std::string_view section, std::string_view key);

// ini_assign on the file (created when missing), replacing it atomically. Throws Error,
// naming the file and the reason, when it cannot be read or written; it then keeps its old
// contents.
void write_ini_value(const std::filesystem::path& file, std::string_view section,
                     std::string_view key, std::string_view value);

// ini_remove on the file (a missing file has nothing to remove), replacing it atomically.
// Throws Error as write_ini_value does.
void remove_ini_value(const std::filesystem::path& file, std::string_view section,
                      std::string_view key);

}  // namespace pixmerle
