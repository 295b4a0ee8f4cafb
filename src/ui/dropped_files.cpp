#include "ui/dropped_files.h"

#include <QFileInfo>
#include <filesystem>
#include <system_error>

#include "ui/path_bytes.h"

namespace pixmerle::ui {
namespace {

bool is_chosen_image(const QString& path, const QStringList& extensions) {
    return extensions.contains(QFileInfo(path).suffix().toLower());
}

// Walked by the file system's own names, so a name that is not valid UTF-8 is found as it
// is (Qt's folder walk would change it).
QStringList images_under(const std::filesystem::path& folder, const QStringList& extensions) {
    namespace fs = std::filesystem;
    QStringList found;
    std::error_code error;
    fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied,
                                          error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        std::error_code ignored;
        if (!walk->is_regular_file(ignored)) continue;
        const QString path = path_text(fs::absolute(walk->path(), ignored));
        if (is_chosen_image(path, extensions)) found << path;
    }
    found.sort();
    return found;
}

}  // namespace

QStringList collect_images(const QStringList& paths, const ImageTypeChoice& types) {
    const QStringList extensions = chosen_extensions(types) + more_type_extensions();
    QStringList images;
    for (const QString& path : paths) {
        std::error_code error;
        const std::filesystem::path file = to_fs_path(path);
        const std::filesystem::file_status status = std::filesystem::status(file, error);
        if (std::filesystem::is_directory(status)) {
            images << images_under(file, extensions);
        } else if (std::filesystem::is_regular_file(status) && is_chosen_image(path, extensions)) {
            images << path;
        }
    }
    return images;
}

}  // namespace pixmerle::ui
