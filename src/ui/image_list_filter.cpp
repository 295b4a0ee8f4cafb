#include "ui/image_list_filter.h"

#include <utility>

#include "base/file_types.h"

namespace pixmerle::ui {

namespace {

const QString kDescription = QStringLiteral("图片文件|");

QString text_of(std::string_view extension) {
    return QString::fromUtf8(extension.data(), static_cast<qsizetype>(extension.size()));
}

QString patterns_of(const QStringList& extensions) {
    QString patterns;
    for (const QString& extension : extensions)
        patterns += QStringLiteral("*.") + extension + QLatin1Char(';');
    return patterns;
}

}  // namespace

QStringList chosen_extensions(const ImageTypeChoice& choice) {
    const std::pair<bool, ImageFormat> boxes[] = {{choice.jpg, ImageFormat::Jpeg},
                                                  {choice.png, ImageFormat::Png},
                                                  {choice.bmp, ImageFormat::Bmp},
                                                  {choice.gif, ImageFormat::Gif}};
    QStringList extensions;
    for (const auto& [checked, format] : boxes) {
        if (!checked) continue;
        for (const std::string_view extension : extensions_of(format))
            extensions << text_of(extension);
    }
    return extensions;
}

QStringList more_type_extensions() {
    const QStringList boxed = chosen_extensions(ImageTypeChoice{});
    QStringList extensions;
    for (const FileType& type : kFileTypes)
        if (!boxed.contains(text_of(type.extension))) extensions << text_of(type.extension);
    return extensions;
}

QString more_types_filter() {
    return QStringLiteral("WebP、HEIC、AVIF、TIFF 图片|") + patterns_of(more_type_extensions());
}

QString build_image_filter(const ImageTypeChoice& choice) {
    return kDescription + patterns_of(chosen_extensions(choice));
}

bool filter_has_no_types(const QString& filter) { return filter.trimmed() == kDescription; }

}  // namespace pixmerle::ui
