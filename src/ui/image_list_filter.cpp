/*
 * Builds the open dialog's filter from the type check boxes. chosen_extensions lists the checked
 * types' extensions, build_image_filter appends each one as "*.ext;" after the fixed description,
 * and filter_has_no_types spots a filter with nothing after that description.
 */
#include "ui/image_list_filter.h"

namespace pixmerle::ui {

namespace {

const QString kDescription = QStringLiteral("图片文件|");

}  // namespace

QStringList chosen_extensions(const ImageTypeChoice& choice) {
    QStringList extensions;
    if (choice.jpg) extensions << QStringLiteral("jpg") << QStringLiteral("jpeg");
    if (choice.png) extensions << QStringLiteral("png");
    if (choice.bmp) extensions << QStringLiteral("bmp");
    if (choice.gif) extensions << QStringLiteral("gif");
    return extensions;
}

QStringList more_type_extensions() {
    return {QStringLiteral("webp"), QStringLiteral("heic"), QStringLiteral("heif"),
            QStringLiteral("avif"), QStringLiteral("tif"),  QStringLiteral("tiff")};
}

QString build_image_filter(const ImageTypeChoice& choice) {
    QString filter = kDescription;
    for (const QString& extension : chosen_extensions(choice)) {
        filter += QStringLiteral("*.") + extension + QLatin1Char(';');
    }
    return filter;
}

// With every box unchecked, build_image_filter returns exactly kDescription, so comparing after
// trimming detects that case.
bool filter_has_no_types(const QString& filter) { return filter.trimmed() == kDescription; }

}  // namespace pixmerle::ui
