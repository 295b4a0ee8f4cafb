// "Open with Pixmerle": a file manager offers the program for a file when the desktop entry
// lists the MIME type that the shared MIME database gives the file's name. The entry must
// list the type of every extension the program reads, and no type it cannot read; the
// build writes its list from the codecs' own (desktop/file_type_lists.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "codecs/open_source.h"
#include "codecs/registry.h"

namespace pixmerle {
namespace {

const std::filesystem::path kMimeDatabase = "/usr/share/mime";

// Lines of `file` split at `separator`, comments and blank lines left out.
std::vector<std::vector<std::string>> fields_of(const std::filesystem::path& file, char separator) {
    std::ifstream in(file);
    std::vector<std::vector<std::string>> lines;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream text(line);
        std::vector<std::string> fields;
        for (std::string field; std::getline(text, field, separator);) fields.push_back(field);
        lines.push_back(fields);
    }
    return lines;
}

// The database's own name of a type that may be an alias ("image/x-bmp" is "image/bmp").
std::string canonical(const std::string& type) {
    static const auto aliases = [] {
        std::map<std::string, std::string> table;
        for (const auto& fields : fields_of(kMimeDatabase / "aliases", ' ')) {
            if (fields.size() == 2) table.emplace(fields[0], fields[1]);
        }
        return table;
    }();
    const auto found = aliases.find(type);
    return found == aliases.end() ? type : found->second;
}

std::set<std::string> listed_mime_types(const std::filesystem::path& desktop_entry) {
    std::set<std::string> types;
    for (const auto& fields : fields_of(desktop_entry, '=')) {
        if (fields.size() != 2 || fields[0] != "MimeType") continue;
        std::istringstream list(fields[1]);
        for (std::string type; std::getline(list, type, ';');) {
            if (!type.empty()) types.insert(canonical(type));
        }
    }
    return types;
}

TEST(DesktopEntry, ListsTheMimeTypesOfExactlyTheExtensionsTheProgramReads) {
    const std::set<std::string> listed = listed_mime_types(PIXMERLE_DESKTOP_ENTRY);
    ASSERT_FALSE(listed.empty());

    // globs2 lines: "weight:type:pattern[:flags]", the heaviest first.
    std::map<std::string, std::string> type_of_extension;
    for (const auto& fields : fields_of(kMimeDatabase / "globs2", ':')) {
        if (fields.size() >= 3 && fields[2].starts_with("*.")) {
            type_of_extension.emplace(fields[2].substr(2), canonical(fields[1]));
        }
    }
    ASSERT_FALSE(type_of_extension.empty()) << "no shared MIME database";

    std::set<std::string> read_types;
    for (const auto& [extension, type] : type_of_extension) {
        if (!format_for_type_text(extension)) continue;
        read_types.insert(type);
        EXPECT_TRUE(listed.contains(type)) << "*." << extension << " is " << type;
    }
    for (const std::string& type : listed) {
        EXPECT_TRUE(read_types.contains(type)) << type << " is listed but not read";
    }
}

TEST(DesktopEntry, ListsExactlyTheCodecsMimeTypes) {
    std::set<std::string> codec_types;
    for (const Codec* codec : all_codecs()) {
        for (const std::string_view type : codec->mime_types)
            codec_types.insert(canonical(std::string(type)));
    }
    EXPECT_EQ(listed_mime_types(PIXMERLE_DESKTOP_ENTRY), codec_types);
}

}  // namespace
}  // namespace pixmerle
