// The sources a command line names, as arguments or in a list file (--files-from). A file
// is taken as given; its output goes straight into the output folder. A folder stands for
// the images under it, each output keeping its place: "Trip/day1/a.jpg", given as the
// folder "Trip", goes to "OUT/Trip/day1/a.jpg".
//
// In a folder: files whose extension is a known type (any letter case), sorted by name,
// then each subfolder the same way (unless not recursive). Names with a leading dot are
// left out, and so is every link, to a folder or to an image file (said once each: no link
// is followed, so a tree gives only what is in it), and the output folder with all it
// holds (said once: a run never reads what it or an earlier run wrote). A folder without
// images is said once. A file given twice (itself, through a folder given twice or
// through its folder, by another path or hard link) is taken once, where it came first.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pixmerle::cli {

struct SourceList {
    std::vector<std::filesystem::path> files;
    // Empty when every file goes straight into the output folder, else one per file (an
    // empty one: the output folder itself).
    std::vector<std::filesystem::path> subfolders;
    std::vector<std::string> notes;  // what standard error says about them
    // The run's output folder, left out where a walked folder holds it; empty: none.
    std::filesystem::path output_folder;
    // The files taken so far, by device and inode (by path when they cannot be read).
    std::set<std::string> taken;
};

// Adds what `argument` names to `list`.
void add_source(SourceList& list, const std::filesystem::path& argument, bool recursive);

// Calls `entry` for each entry of `stream`: lines (a "\r" before the "\n" is kept: it is a
// byte of the name), or NUL-separated names with `nul_separated`. Empty lines are left out.
// The read stops at the first entry no path can be, and says which and why ("Line 3 holds
// a NUL byte"): one of PATH_MAX bytes or more (so an endless line ends the read), a line
// with a NUL in it (the system would read only the part before it), an empty NUL-separated
// name (no tool writes one; an endless run of NULs would spin). Returns why the read
// stopped before the stream's end, or nullopt when it read it all.
std::optional<std::string> read_listed_paths(std::FILE* stream, bool nul_separated,
                                             const std::function<void(std::string_view)>& entry);

// Adds what each entry of `stream` names (UTF-8, read as read_listed_paths() reads them),
// up to where the read stops; returns why it stopped before the end, as that does.
std::optional<std::string> add_listed_sources(SourceList& list, std::FILE* stream,
                                              bool nul_separated, bool recursive);

}  // namespace pixmerle::cli
