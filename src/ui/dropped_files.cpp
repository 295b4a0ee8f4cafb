#include "ui/dropped_files.h"

#include <QDirIterator>
#include <QFileInfo>

namespace pixmerle::ui {
namespace {

bool is_chosen_image(const QFileInfo& file, const QStringList& extensions) {
    return extensions.contains(file.suffix().toLower());
}

QStringList images_under(const QString& folder, const QStringList& extensions) {
    QStringList found;
    QDirIterator walk(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QFileInfo file(walk.next());
        if (is_chosen_image(file, extensions)) found << file.absoluteFilePath();
    }
    found.sort();
    return found;
}

}  // namespace

QStringList collect_images(const QStringList& paths, const ImageTypeChoice& types) {
    const QStringList extensions = chosen_extensions(types) + more_type_extensions();
    QStringList images;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            images << images_under(path, extensions);
        } else if (info.isFile() && is_chosen_image(info, extensions)) {
            images << path;
        }
    }
    return images;
}

}  // namespace pixmerle::ui
