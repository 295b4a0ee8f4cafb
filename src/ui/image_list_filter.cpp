#include "ui/image_list_filter.h"

#include <utility>

#include "base/file_types.h"

namespace pixmerle::ui {

namespace {

const QString kDescription = QStringLiteral("图片文件|");

}  // namespace

QString build_image_filter(const ImageTypeChoice& choice) {
    QString filter = kDescription;
    const std::pair<bool, ImageFormat> boxes[] = {{choice.jpg, ImageFormat::Jpeg},
                                                  {choice.png, ImageFormat::Png},
                                                  {choice.bmp, ImageFormat::Bmp},
                                                  {choice.gif, ImageFormat::Gif}};
    for (const auto& [checked, format] : boxes)
        if (checked) filter += QString::fromStdString(dialog_patterns(format));
    return filter;
}

bool filter_has_no_types(const QString& filter) { return filter.trimmed() == kDescription; }

}  // namespace pixmerle::ui
