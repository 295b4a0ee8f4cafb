#include "ui/list/image_list_entry.h"

#include <QFileInfo>
#include <system_error>

#include "ui/list/path_bytes.h"
#include "ui/text/window_catalogue.h"

namespace pixmerle::ui {

QString image_type_text(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot counts like any other (".png" is a PNG), as the batch's writer choice
    // reads it.
    if (dot < 0) return {};
    return name.mid(dot + 1);
}

QString size_kb_text(std::uint64_t bytes, const QLocale& locale) {
    // Split before scaling so that 10 x bytes cannot overflow for any 64-bit length.
    const std::uint64_t whole_kb = bytes / 1024;
    const std::uint64_t rest = bytes % 1024;
    const std::uint64_t tenths = whole_kb * 10 + (rest * 10 + 512) / 1024;
    return QString::number(tenths / 10) + locale.decimalPoint() + QString::number(tenths % 10);
}

ImageEntry make_image_entry(const QString& path, const QLocale& locale) {
    // Metadata needs no read access, so a file held open by another program keeps its size.
    std::error_code error;
    const std::filesystem::path file = to_fs_path(path);
    const bool regular = std::filesystem::is_regular_file(file, error);
    std::optional<std::uint64_t> bytes;
    if (regular) {
        const std::uintmax_t length = std::filesystem::file_size(file, error);
        if (!error) bytes = length;
    }
    const QString size = bytes ? size_kb_text(*bytes, locale) : QString();
    return ImageEntry{path, image_type_text(path), size, WindowText::tr(kStatusPending), {}, bytes};
}

std::vector<ImageEntry> make_image_entries(const QStringList& paths, const QLocale& locale) {
    std::vector<ImageEntry> entries;
    entries.reserve(static_cast<std::size_t>(paths.size()));
    for (const QString& path : paths) entries.push_back(make_image_entry(path, locale));
    return entries;
}

}  // namespace pixmerle::ui
