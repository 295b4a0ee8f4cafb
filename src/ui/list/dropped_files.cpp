#include "ui/list/dropped_files.h"

#include <QFileInfo>
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>
#include <system_error>
#include <utility>

#include "ui/list/path_bytes.h"

namespace pixmerle::ui {
namespace {

bool is_chosen_image(const QString& path, const QStringList& extensions) {
    return extensions.contains(QFileInfo(path).suffix().toLower());
}

// Walked by the file system's own names, so a name that is not valid UTF-8 is found as it
// is (Qt's folder walk would change it). Names with a leading dot are left out, folders
// with all they hold; no link is followed, and `output_folder` is left out with all it
// holds. Each such link and the output folder are named in `into.left_out`, and so is each
// folder without images whose parent has some, or `folder` itself when it has none (its
// subfolders have none either). Without `enter_subfolders` only the files directly in
// `folder` count, and its subfolders, left out by the user's choice, are not named.
void collect_under(const std::filesystem::path& folder, const QStringList& extensions,
                   bool enter_subfolders, const std::filesystem::path& output_folder,
                   CollectedFiles& into) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path root = folder.lexically_normal();
    if (!root.has_filename()) root = root.parent_path();  // "Trip/" is the folder Trip
    fs::path name = fs::canonical(folder, error).filename();
    if (error) name = root.filename();
    std::vector<CollectedImage> found;
    std::vector<LeftOutFolder> left_out;
    // The walk gives each entry as its folder's path / its name, so the folders above an
    // entry at depth d are its d first parent paths.
    std::vector<std::pair<fs::path, int>> subfolders;  // with their depth
    std::set<fs::path> holding_images;
    fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied,
                                          error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        std::error_code ignored;
        const fs::path& path = walk->path();
        if (!enter_subfolders) walk.disable_recursion_pending();
        if (path.filename().native().starts_with('.')) {
            if (walk->is_directory(ignored)) walk.disable_recursion_pending();
            continue;
        }
        if (walk->is_directory(ignored)) {
            if (!enter_subfolders) continue;
            if (walk->is_symlink(ignored)) {
                left_out.push_back({path_text(fs::absolute(path, ignored)),
                                    LeftOutFolder::Reason::LinkNotFollowed});
            } else if (!output_folder.empty() && fs::equivalent(path, output_folder, ignored)) {
                walk.disable_recursion_pending();
                left_out.push_back(
                    {path_text(fs::absolute(path, ignored)), LeftOutFolder::Reason::OutputFolder});
            } else {
                subfolders.emplace_back(path, walk.depth());
            }
            continue;
        }
        if (!walk->is_regular_file(ignored)) continue;
        const QString image = path_text(fs::absolute(path, ignored));
        if (!is_chosen_image(image, extensions)) continue;
        if (walk->is_symlink(ignored)) {
            left_out.push_back({image, LeftOutFolder::Reason::FileLinkNotFollowed});
            continue;
        }
        const fs::path place = path.parent_path().lexically_relative(root);
        found.push_back({image, path_text(place == "." ? name : name / place)});
        fs::path above = path;
        for (int depth = walk.depth(); depth > 0; --depth) {
            above = above.parent_path();
            if (!holding_images.insert(above).second) break;  // and so are those above it
        }
    }
    if (found.empty()) {
        std::error_code ignored;
        left_out.push_back(
            {path_text(fs::absolute(folder, ignored)), LeftOutFolder::Reason::NoImages});
    } else {
        for (const auto& [subfolder, depth] : subfolders) {
            std::error_code ignored;
            if (!holding_images.contains(subfolder) &&
                (depth == 0 || holding_images.contains(subfolder.parent_path())))
                left_out.push_back(
                    {path_text(fs::absolute(subfolder, ignored)), LeftOutFolder::Reason::NoImages});
        }
    }
    std::ranges::sort(found, {}, &CollectedImage::path);
    std::ranges::sort(left_out, {}, &LeftOutFolder::path);
    std::ranges::move(found, std::back_inserter(into.images));
    std::ranges::move(left_out, std::back_inserter(into.left_out));
}

}  // namespace

CollectedFiles collect_images(const QStringList& paths, const ImageTypeChoice& types,
                              bool subfolders, const QString& output_folder) {
    const std::filesystem::path output =
        output_folder.isEmpty() ? std::filesystem::path() : to_fs_path(output_folder);
    const QStringList extensions = chosen_extensions(types) + more_type_extensions();
    CollectedFiles collected;
    for (const QString& path : paths) {
        std::error_code error;
        const std::filesystem::path file = to_fs_path(path);
        const std::filesystem::file_status status = std::filesystem::status(file, error);
        if (std::filesystem::is_directory(status)) {
            collect_under(file, extensions, subfolders, output, collected);
        } else if (std::filesystem::is_regular_file(status) && is_chosen_image(path, extensions)) {
            collected.images.push_back({path, {}});
        }
    }
    return collected;
}

}  // namespace pixmerle::ui
