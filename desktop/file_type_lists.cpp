// Writes the MIME types of every format the program reads, as a CMake list, for the files
// the build generates from them (the desktop entry, the metainfo and the file managers'
// menus), so that none of those keeps a list of its own. Usage: file_type_lists OUTPUT.
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

#include "codecs/registry.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: file_type_lists OUTPUT\n", stderr);
        return 2;
    }
    std::string types;
    std::set<std::string_view> seen;
    for (const pixmerle::Codec* codec : pixmerle::all_codecs()) {
        for (const std::string_view type : codec->mime_types) {
            if (!seen.insert(type).second) continue;
            if (!types.empty()) types += ';';
            types += type;
        }
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << "set(PIXMERLE_MIME_TYPES \"" << types << "\")\n";
    if (!out.flush()) {
        std::fprintf(stderr, "file_type_lists: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
