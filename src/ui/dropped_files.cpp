#include "ui/dropped_files.h"

#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>
#include <iterator>

namespace pixmerle::ui {
namespace {

bool is_chosen_image(const QFileInfo& file, const QStringList& extensions) {
    return extensions.contains(file.suffix().toLower());
}

// Without QDir::Hidden the walk leaves out dot names, files and folders alike, and it
// follows no link to a folder.
std::vector<CollectedImage> images_under(const QString& folder, const QStringList& extensions) {
    const QDir root(folder);
    const QString name = QDir(QFileInfo(folder).canonicalFilePath()).dirName();
    std::vector<CollectedImage> found;
    QDirIterator walk(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QFileInfo file(walk.next());
        if (!is_chosen_image(file, extensions)) continue;
        const QString place = root.relativeFilePath(file.absolutePath());
        QStringList parts{name};
        if (place != QLatin1String(".")) parts << place;
        parts.removeAll(QString());  // the root folder has no name of its own
        found.push_back({file.absoluteFilePath(), parts.join(QLatin1Char('/'))});
    }
    std::ranges::sort(found, {}, &CollectedImage::path);
    return found;
}

}  // namespace

std::vector<CollectedImage> collect_images(const QStringList& paths, const ImageTypeChoice& types) {
    const QStringList extensions = chosen_extensions(types) + more_type_extensions();
    std::vector<CollectedImage> images;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            std::ranges::move(images_under(path, extensions), std::back_inserter(images));
        } else if (info.isFile() && is_chosen_image(info, extensions)) {
            images.push_back({path, {}});
        }
    }
    return images;
}

}  // namespace pixmerle::ui
