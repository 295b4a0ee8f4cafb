/*
 * Builds the list of sources from command-line arguments and list files. add_source either adds an
 * argument as a single file or walks it as a folder through FolderWalk, and add_listed_sources
 * passes each entry that read_listed_paths reads on to add_source. Every file goes through
 * add_file, which drops repeats by device and inode using list.taken, so the list keeps the order
 * in which files were first seen. A folder walk never fails: skipped links, the output folder,
 * unreadable folders and folders without images each become a line in list.notes. subfolders is
 * kept parallel to files only once some file has a subfolder.
 */
#include "cli/source_list.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <system_error>

#include "base/path_text.h"
#include "cli/cli_texts.h"
#include "cli/visible_text.h"
#include "codecs/registry.h"

namespace pixmerle::cli {
namespace {

// Only entries found inside a walked folder are tested, so a dotted folder given as an argument is
// still walked.
bool hidden(const std::filesystem::path& name) { return name.native().starts_with('.'); }

// Paths in notes go through visible_text, so control bytes in a file name never reach the terminal
// raw.
std::string shown(const std::filesystem::path& path) { return visible_text(utf8_from_path(path)); }

// The name a given folder keeps under the output folder: its last part ("Trip" for
// "Trip/" and for "a/Trip"), the real folder's for "." and ".."; empty for "/".
std::filesystem::path own_name(const std::filesystem::path& folder) {
    std::filesystem::path normal = folder.lexically_normal();
    // A trailing separator leaves an empty file name: "Trip/" normalises to "Trip/", and its
    // parent path "Trip" supplies the name.
    if (!normal.has_filename()) normal = normal.parent_path();
    // Only the real path can name "." or "..". If canonical fails, the error_code overload returns
    // an empty path, so the name comes out empty.
    if (normal.filename() == "." || normal.filename() == "..") {
        std::error_code ignored;
        normal = std::filesystem::canonical(folder, ignored);
    }
    return normal.filename();
}

// Adds `file`, its output going to `subfolder`. While every file goes straight into the
// output folder, `subfolders` stays empty: a long list of files keeps no subfolder each.
void add_file(SourceList& list, const std::filesystem::path& file,
              const std::filesystem::path& subfolder) {
    // A file is identified by device and inode, so the same file reached by another path or a hard
    // link counts once. When stat fails, the normalised path is used instead, with the "path:"
    // prefix so it cannot equal a digits:digits identity.
    struct stat status {};
    const std::string identity =
        ::stat(file.c_str(), &status) == 0
            ? std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino)
            : "path:" + file.lexically_normal().native();
    // A repeat is dropped without a note, and the file stays where it first came.
    if (!list.taken.insert(identity).second) return;
    // The first file with a subfolder back-fills an empty subfolder for every earlier file, so
    // from then on there is one entry per file.
    if (!subfolder.empty() || !list.subfolders.empty()) {
        list.subfolders.resize(list.files.size());
        list.subfolders.push_back(subfolder);
    }
    list.files.push_back(file);
}

// Walks one folder tree depth first, with the list and the recursive flag fixed for the whole
// walk.
class FolderWalk {
  public:
    FolderWalk(SourceList& list, bool recursive) : list_(list), recursive_(recursive) {}

    // Adds the images under `folder`, their subfolders starting at `place`; returns how
    // many.
    std::size_t walk(const std::filesystem::path& folder, const std::filesystem::path& place) {
        std::vector<std::filesystem::path> files;
        std::vector<std::filesystem::path> folders;
        std::error_code code;
        // A read error ends the loop through `code`; the entries gathered before it are still
        // added below.
        for (std::filesystem::directory_iterator it(folder, code), end; !code && it != end;
             it.increment(code)) {
            const std::filesystem::path name = it->path().filename();
            if (hidden(name)) continue;
            std::error_code ignored;
            // is_symlink looks at the entry itself while is_directory follows the link, so a link
            // to a folder takes the directory branch and is only noted. If either check fails, the
            // entry counts as neither.
            const bool link = it->is_symlink(ignored);
            if (it->is_directory(ignored)) {
                if (link)
                    list_.notes.push_back(std::string(texts::kNotFollowingFolderLink) +
                                          shown(it->path()));
                else if (is_output_folder(it->path()))
                    list_.notes.push_back(std::string(texts::kLeavingOutOutputFolder) +
                                          shown(it->path()));
                else if (recursive_)
                    folders.push_back(name);
            } else if (format_for_file_name(name)) {
                // A link to an image file is noted and left out; a file of unknown type is skipped
                // without a note.
                if (link)
                    list_.notes.push_back(std::string(texts::kNotFollowingFileLink) +
                                          shown(it->path()));
                else
                    files.push_back(name);
            }
        }
        if (code) {
            list_.notes.push_back(std::string(texts::kCannotReadFolder) + shown(folder) + ": " +
                                  code.message());
        }
        // Both lists are sorted by path comparison, so the order does not depend on how the
        // directory lists its entries. All files of a folder come before any file from its
        // subfolders.
        std::ranges::sort(files);
        std::ranges::sort(folders);
        for (const std::filesystem::path& name : files) add_file(list_, folder / name, place);
        std::size_t count = files.size();
        // The count includes images in subfolders, so a folder whose images lie only deeper is not
        // reported as empty. It also counts files that add_file drops as repeats.
        for (const std::filesystem::path& name : folders)
            count += walk(folder / name, place / name);
        return count;
    }

  private:
    // equivalent compares the files themselves, so another spelling of the output folder's path
    // still matches. If either path cannot be checked, the error_code overload returns false.
    bool is_output_folder(const std::filesystem::path& folder) const {
        std::error_code ignored;
        return !list_.output_folder.empty() &&
               std::filesystem::equivalent(folder, list_.output_folder, ignored);
    }

    SourceList& list_;
    bool recursive_;
};

}  // namespace

// Anything that is not a folder, including a missing path, is added as a file; nothing here checks
// that it exists.
void add_source(SourceList& list, const std::filesystem::path& argument, bool recursive) {
    std::error_code ignored;
    if (!std::filesystem::is_directory(argument, ignored)) {
        add_file(list, argument, {});
        return;
    }
    // The walk's subfolders start at the folder's own name: for the argument "a/Trip", the file
    // "a/Trip/x.jpg" gets the subfolder "Trip".
    if (FolderWalk(list, recursive).walk(argument, own_name(argument)) == 0)
        list.notes.push_back(std::string(texts::kNoImagesInFolder) + shown(argument));
}

std::optional<std::string> read_listed_paths(std::FILE* stream, bool nul_separated,
                                             const std::function<void(std::string_view)>& entry) {
    const int separator = nul_separated ? '\0' : '\n';
    const std::string kind = nul_separated ? "Name " : "Line ";
    std::string name;
    // number also counts the empty lines that are skipped, so it matches the line's number in the
    // file.
    std::size_t number = 1;
    const auto refused = [&](const std::string& why) { return kind + std::to_string(number) + why; };
    for (int c = std::getc(stream); c != EOF; c = std::getc(stream)) {
        if (c != separator) {
            // Only reachable when entries are separated by newlines; in NUL mode a NUL is the
            // separator.
            if (c == '\0') return refused(" holds a NUL byte");
            // The check comes before appending, so a name stops at PATH_MAX - 1 bytes. Where
            // PATH_MAX is 4096, the 4096th byte of an entry is refused.
            if (name.size() == PATH_MAX - 1)
                return refused(" is longer than the system's path limit (" +
                               std::to_string(PATH_MAX - 1) + " bytes)");
            name += static_cast<char>(c);
            continue;
        }
        // In newline mode an empty line is skipped but still numbered.
        if (!name.empty())
            entry(name);
        else if (nul_separated)
            return refused(" is empty (two NULs in a row)");
        name.clear();
        ++number;
    }
    // A read error returns the EIO message with no entry number, and a partial name read before
    // the error is not passed on.
    if (std::ferror(stream) != 0) return std::generic_category().message(EIO);
    // A last entry without a trailing separator is still taken.
    if (!name.empty()) entry(name);
    return std::nullopt;
}

std::optional<std::string> add_listed_sources(SourceList& list, std::FILE* stream,
                                              bool nul_separated, bool recursive) {
    // Each entry is added as soon as it is read, so the entries before a refused one stay in the
    // list.
    return read_listed_paths(stream, nul_separated, [&](std::string_view name) {
        add_source(list, path_from_utf8(name), recursive);
    });
}

}  // namespace pixmerle::cli
