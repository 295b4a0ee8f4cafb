#include "ui/image_list_filter.h"

namespace pixmerle::ui {

namespace {

const QString kDescription = QStringLiteral("图片文件|");

}  // namespace

QString build_image_filter(const ImageTypeChoice& choice) {
    QString filter = kDescription;
    if (choice.jpg) filter += QStringLiteral("*.jpg;*.jpeg;");
    if (choice.png) filter += QStringLiteral("*.png;");
    if (choice.bmp) filter += QStringLiteral("*.bmp;");
    if (choice.gif) filter += QStringLiteral("*.gif;");
    return filter;
}

bool filter_has_no_types(const QString& filter) { return filter.trimmed() == kDescription; }

}  // namespace pixmerle::ui
