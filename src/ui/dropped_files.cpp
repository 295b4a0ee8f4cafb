#include "ui/dropped_files.h"

#include <QFileInfo>
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "ui/path_bytes.h"

namespace pixmerle::ui {
namespace {

bool is_chosen_image(const QString& path, const QStringList& extensions) {
    return extensions.contains(QFileInfo(path).suffix().toLower());
}

// Walked by the file system's own names, so a name that is not valid UTF-8 is found as it
// is (Qt's folder walk would change it). Names with a leading dot are left out, folders
// with all they hold; links to folders are not followed.
std::vector<CollectedImage> images_under(const std::filesystem::path& folder,
                                         const QStringList& extensions, bool subfolders) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path root = folder.lexically_normal();
    if (!root.has_filename()) root = root.parent_path();  // "Trip/" is the folder Trip
    fs::path name = fs::canonical(folder, error).filename();
    if (error) name = root.filename();
    std::vector<CollectedImage> found;
    fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied,
                                          error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        std::error_code ignored;
        if (!subfolders) walk.disable_recursion_pending();
        if (walk->path().filename().native().starts_with('.')) {
            if (walk->is_directory(ignored)) walk.disable_recursion_pending();
            continue;
        }
        if (!walk->is_regular_file(ignored)) continue;
        const QString path = path_text(fs::absolute(walk->path(), ignored));
        if (!is_chosen_image(path, extensions)) continue;
        const fs::path place = walk->path().parent_path().lexically_relative(root);
        found.push_back({path, path_text(place == "." ? name : name / place)});
    }
    std::ranges::sort(found, {}, &CollectedImage::path);
    return found;
}

}  // namespace

std::vector<CollectedImage> collect_images(const QStringList& paths, const ImageTypeChoice& types,
                                           bool subfolders) {
    const QStringList extensions = chosen_extensions(types) + more_type_extensions();
    std::vector<CollectedImage> images;
    for (const QString& path : paths) {
        std::error_code error;
        const std::filesystem::path file = to_fs_path(path);
        const std::filesystem::file_status status = std::filesystem::status(file, error);
        if (std::filesystem::is_directory(status)) {
            std::ranges::move(images_under(file, extensions, subfolders),
                              std::back_inserter(images));
        } else if (std::filesystem::is_regular_file(status) && is_chosen_image(path, extensions)) {
            images.push_back({path, {}});
        }
    }
    return images;
}

}  // namespace pixmerle::ui
