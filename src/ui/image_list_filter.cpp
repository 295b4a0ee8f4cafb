#include "ui/image_list_filter.h"

#include <utility>

#include "base/file_types.h"

namespace pixmerle::ui {

namespace {

const QString kDescription = QStringLiteral("图片文件|");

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
            extensions << QString::fromUtf8(extension.data(),
                                            static_cast<qsizetype>(extension.size()));
    }
    return extensions;
}

QString build_image_filter(const ImageTypeChoice& choice) {
    QString filter = kDescription;
    for (const QString& extension : chosen_extensions(choice)) {
        filter += QStringLiteral("*.") + extension + QLatin1Char(';');
    }
    return filter;
}

bool filter_has_no_types(const QString& filter) { return filter.trimmed() == kDescription; }

}  // namespace pixmerle::ui
