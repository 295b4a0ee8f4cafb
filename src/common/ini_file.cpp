/*
 * Reads and edits INI text without disturbing what it leaves alone. The text is split into line
 * views, each with its own line end, and any UTF-8 byte order mark is kept apart. Section and key
 * lookups use the first match, ignoring ASCII case. Every editing function rebuilds a new string
 * from the kept lines plus the changed ones, so comments, blank lines, spacing and line ends
 * survive. The file functions wrap these with read_file_contents and replace_file_contents.
 */
#include "common/ini_file.h"

#include <vector>

#include "base/ascii.h"
#include "base/error.h"
#include "platform/file_contents.h"

namespace pixmerle {
namespace {

// The mark is set aside so that it does not become part of the first line's content, and so that
// rewrites put it back in front.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct Line {
    std::string_view content;  // without its line end
    std::string_view ending;   // "\n", "\r\n" or empty for an unterminated last line
};

struct IniText {
    std::string_view byte_order_mark;
    std::vector<Line> lines;
};

struct SectionRange {
    size_t header;  // index of the "[name]" line
    // The range covers the header and every line up to the next header, blank lines and comments
    // included.
    size_t end;     // index of the next section's header, or the line count
};

std::string_view trim_spaces(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The lines are views into `text`, which must outlive the result. For example, "a\r\nb" gives
// {"a","\r\n"} and {"b",""}. "a\n" gives a single line and no empty last line. A lone "\r" stays
// in the content.
IniText split_lines(std::string_view text) {
    IniText result;
    if (text.starts_with(kByteOrderMark)) {
        result.byte_order_mark = text.substr(0, kByteOrderMark.size());
        text.remove_prefix(kByteOrderMark.size());
    }
    while (!text.empty()) {
        const size_t newline = text.find('\n');
        if (newline == std::string_view::npos) {
            result.lines.push_back({text, {}});
            break;
        }
        // The newline > 0 check keeps the lookback inside the text when a line is empty.
        const bool crlf = newline > 0 && text[newline - 1] == '\r';
        const size_t content_length = crlf ? newline - 1 : newline;
        result.lines.push_back({text.substr(0, content_length),
                                text.substr(content_length, newline + 1 - content_length)});
        text.remove_prefix(newline + 1);
    }
    return result;
}

// The name of a "[name]" line; nullopt for every other line.
std::optional<std::string_view> section_name(std::string_view content) {
    // Text after the first "]" is ignored and the name is trimmed: "[ Net ] x" gives "Net". "[]"
    // gives an empty name, and "[a" is not a header at all.
    const std::string_view trimmed = trim_spaces(content);
    const size_t close = trimmed.find(']');
    if (!trimmed.starts_with('[') || close == std::string_view::npos) return std::nullopt;
    return trim_spaces(trimmed.substr(1, close - 1));
}

bool is_comment(std::string_view content) {
    const std::string_view trimmed = trim_spaces(content);
    return trimmed.starts_with(';') || trimmed.starts_with('#');
}

// Only the first section with a matching name is used; later sections with the same name are never
// found. The range stops at the next header of any name.
std::optional<SectionRange> find_section(const std::vector<Line>& lines, std::string_view name) {
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::optional<std::string_view> found = section_name(lines[i].content);
        if (!found || !equal_ignoring_ascii_case(*found, name)) continue;
        size_t end = i + 1;
        while (end < lines.size() && !section_name(lines[end].content)) ++end;
        return SectionRange{i, end};
    }
    return std::nullopt;
}

// A key=value line's entry, the key trimmed; nullopt for comments and lines without "=".
std::optional<std::pair<std::string, std::string>> entry_of(std::string_view content) {
    const size_t equals = content.find('=');
    if (equals == std::string_view::npos || is_comment(content)) return std::nullopt;
    return std::pair{std::string(trim_spaces(content.substr(0, equals))),
                     std::string(content.substr(equals + 1))};
}

// Index of the line that holds `key` inside `section`, and the position of its "=".
struct KeyLine {
    size_t index;
    size_t equals;
};

// Comments and lines without "=" are skipped. The first key that matches without regard to case
// wins.
std::optional<KeyLine> find_key(const std::vector<Line>& lines, SectionRange section,
                                std::string_view key) {
    for (size_t i = section.header + 1; i < section.end; ++i) {
        const std::string_view content = lines[i].content;
        const size_t equals = content.find('=');
        if (equals == std::string_view::npos || is_comment(content)) continue;
        if (equal_ignoring_ascii_case(trim_spaces(content.substr(0, equals)), key)) {
            return KeyLine{i, equals};
        }
    }
    return std::nullopt;
}

// The line end new lines get: the file's own, "\n" for a file without one.
std::string_view line_end_of(const IniText& ini) {
    for (const Line& line : ini.lines) {
        if (!line.ending.empty()) return line.ending;
    }
    return "\n";
}

}  // namespace

std::optional<std::string> ini_lookup(std::string_view ini_text, std::string_view section,
                                      std::string_view key) {
    const IniText ini = split_lines(ini_text);
    const std::optional<SectionRange> range = find_section(ini.lines, section);
    if (!range) return std::nullopt;
    const std::optional<KeyLine> found = find_key(ini.lines, *range, key);
    if (!found) return std::nullopt;
    // The value is returned exactly as stored after the "=", spaces included. "key=" gives an
    // empty string, unlike a missing key, which gives nullopt.
    return std::string(ini.lines[found->index].content.substr(found->equals + 1));
}

std::string ini_assign(std::string_view ini_text, std::string_view section, std::string_view key,
                       std::string_view value) {
    // A line break in the value would split the entry into two lines on the next read.
    if (value.find_first_of("\r\n") != std::string_view::npos) {
        throw Error("A settings value cannot hold a line break: " + std::string(value));
    }
    IniText ini = split_lines(ini_text);
    // New lines use the first line end found in the file, so a CRLF file stays CRLF.
    const std::string_view line_end = line_end_of(ini);
    const std::optional<SectionRange> range = find_section(ini.lines, section);
    const std::optional<KeyLine> found = range ? find_key(ini.lines, *range, key) : std::nullopt;

    std::string replaced_line;  // backs the rewritten line's content
    std::vector<std::string> added_lines;
    size_t insert_at = ini.lines.size();
    if (found) {
        // The key's own spelling and spacing are kept up to the "=". For example, "  Name = x" set
        // to "y" becomes "  Name =y".
        replaced_line = std::string(ini.lines[found->index].content.substr(0, found->equals + 1));
        replaced_line += value;
        // content is a view, so replaced_line must stay alive until the result has been built.
        ini.lines[found->index].content = replaced_line;
    } else {
        if (range) {
            // After the section's last non-blank line, so blank separators stay in front of
            // the next section.
            insert_at = range->header + 1;
            for (size_t i = range->header + 1; i < range->end; ++i) {
                if (!trim_spaces(ini.lines[i].content).empty()) insert_at = i + 1;
            }
        } else {
            // A missing section is added, with its header, after every existing line.
            added_lines.push_back("[" + std::string(section) + "]");
        }
        added_lines.push_back(std::string(key) + "=" + std::string(value));
    }

    std::string result(ini.byte_order_mark);
    const auto append_added = [&] {
        for (const std::string& line : added_lines) (result += line) += line_end;
    };
    for (size_t i = 0; i < ini.lines.size(); ++i) {
        if (i == insert_at) append_added();
        result += ini.lines[i].content;
        // A line that gains a successor needs a line end of its own.
        const bool gains_successor = i + 1 == insert_at && !added_lines.empty();
        result += ini.lines[i].ending.empty() && gains_successor ? line_end : ini.lines[i].ending;
    }
    // insert_at equals the line count when the addition goes at the very end, and then the loop
    // never reached it.
    if (insert_at == ini.lines.size()) append_added();
    return result;
}

// Only the first matching key line is removed; its section header stays even if it ends up empty.
// When nothing matches, the text comes back byte for byte.
std::string ini_remove(std::string_view ini_text, std::string_view section, std::string_view key) {
    const IniText ini = split_lines(ini_text);
    const std::optional<SectionRange> range = find_section(ini.lines, section);
    const std::optional<KeyLine> found = range ? find_key(ini.lines, *range, key) : std::nullopt;
    if (!found) return std::string(ini_text);
    std::string result(ini.byte_order_mark);
    for (size_t i = 0; i < ini.lines.size(); ++i)
        if (i != found->index) (result += ini.lines[i].content) += ini.lines[i].ending;
    return result;
}

void remove_ini_value(const std::filesystem::path& file, std::string_view section,
                      std::string_view key) {
    // A missing file is left missing, and the file is rewritten only when the text actually
    // changed.
    const std::optional<std::string> contents = read_file_contents(file);
    if (!contents) return;
    const std::string removed = ini_remove(*contents, section, key);
    if (removed != *contents) replace_file_contents(file, removed);
}

// Every header is listed in file order, duplicates included.
std::vector<std::string> ini_sections(std::string_view ini_text) {
    std::vector<std::string> names;
    for (const Line& line : split_lines(ini_text).lines)
        if (const std::optional<std::string_view> name = section_name(line.content))
            names.emplace_back(*name);
    return names;
}

// Only entries from the first section with this name are returned, in file order, with values
// untrimmed.
IniEntries ini_entries(std::string_view ini_text, std::string_view section) {
    const IniText ini = split_lines(ini_text);
    const std::optional<SectionRange> range = find_section(ini.lines, section);
    IniEntries entries;
    if (!range) return entries;
    for (size_t i = range->header + 1; i < range->end; ++i)
        if (auto entry = entry_of(ini.lines[i].content)) entries.push_back(std::move(*entry));
    return entries;
}

// Entries before the first header are dropped. Each repeated header starts a separate section.
std::vector<IniSection> ini_sections_with_entries(std::string_view ini_text) {
    std::vector<IniSection> sections;
    for (const Line& line : split_lines(ini_text).lines) {
        if (const std::optional<std::string_view> name = section_name(line.content))
            sections.push_back({std::string(*name), {}});
        else if (auto entry = entry_of(line.content); entry && !sections.empty())
            sections.back().entries.push_back(std::move(*entry));
    }
    return sections;
}

// Replaces the first section with this name, from its header through every line before the next
// header, comments and blank lines included. The new lines go in the same place, or at the end
// when the section is absent. With nullopt the section is removed.
std::string ini_set_section(std::string_view ini_text, std::string_view section,
                            const std::optional<IniEntries>& entries) {
    const IniText ini = split_lines(ini_text);
    const std::string_view line_end = line_end_of(ini);
    std::vector<std::string> section_lines;
    if (entries) {
        section_lines.push_back("[" + std::string(section) + "]");
        for (const auto& [key, value] : *entries) {
            // Every entry is checked before any output is built. A key may not hold "=", because
            // the split at the first "=" would move. A value may hold "=".
            if ((key + value).find_first_of("\r\n") != std::string::npos ||
                key.find('=') != std::string::npos)
                throw Error("A settings entry cannot hold a line break: " + key + "=" + value);
            section_lines.push_back(key + "=" + value);
        }
    }
    const std::optional<SectionRange> range = find_section(ini.lines, section);
    // An absent section gives an empty range at the end, so nothing is dropped and the new lines
    // are appended.
    const size_t begin = range ? range->header : ini.lines.size();
    const size_t end = range ? range->end : ini.lines.size();

    std::string result(ini.byte_order_mark);
    const auto append_section = [&] {
        for (const std::string& line : section_lines) (result += line) += line_end;
    };
    for (size_t i = 0; i < begin; ++i) {
        result += ini.lines[i].content;
        // The last line gains a line end when a section follows it.
        result +=
            ini.lines[i].ending.empty() && !section_lines.empty() ? line_end : ini.lines[i].ending;
    }
    append_section();
    for (size_t i = end; i < ini.lines.size(); ++i)
        (result += ini.lines[i].content) += ini.lines[i].ending;
    return result;
}

std::optional<std::string> read_ini_value(const std::filesystem::path& file,
                                          std::string_view section, std::string_view key) {
    // A missing file and any Error while reading both give nullopt, the same as a missing key.
    try {
        const std::optional<std::string> contents = read_file_contents(file);
        if (!contents) return std::nullopt;
        return ini_lookup(*contents, section, key);
    } catch (const Error&) {
        return std::nullopt;
    }
}

void write_ini_value(const std::filesystem::path& file, std::string_view section,
                     std::string_view key, std::string_view value) {
    // A missing file is treated as empty. The first write then produces "[section]\nkey=value\n".
    const std::string old_contents = read_file_contents(file).value_or(std::string());
    replace_file_contents(file, ini_assign(old_contents, section, key, value));
}

}  // namespace pixmerle
