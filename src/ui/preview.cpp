#include "ui/preview.h"

#include <QPainter>
#include <bit>

#include "imaging/decode.h"
#include "imaging/error.h"
#include "ui/image_list_entry.h"
#include "ui/preview_rect.h"

namespace pixmerle::ui {

namespace {

// Format_ARGB32 stores 0xAARRGGBB words, which are B, G, R, A bytes only on little-endian.
static_assert(std::endian::native == std::endian::little,
              "wrap_as_qimage relies on the little-endian layout of Format_ARGB32");

void require_allocated(const QImage& image) {
    if (image.isNull()) throw Error(kOutOfResources);
}

}  // namespace

QImage blank_preview(QSize size) {
    QImage surface(size, QImage::Format_RGB32);
    require_allocated(surface);
    surface.fill(Qt::white);
    return surface;
}

QImage wrap_as_qimage(const Image& image) {
    return QImage(image.bgra.data(), image.width, image.height,
                  static_cast<qsizetype>(image.width) * 4,
                  image.opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
}

std::optional<Image> load_preview_image(const QString& path, const QString& type_text) {
    const auto format = format_for_type_text(type_text.toStdString());
    if (!format) return std::nullopt;
    return load_file_as(to_fs_path(path), *format);
}

QImage draw_preview(const Image& image, QSize surface_size) {
    QImage surface = blank_preview(surface_size);
    const QRect target = preview_rect(QSize(image.width, image.height), surface_size);
    if (target.isEmpty()) return surface;

    // QImage's smooth scaling averages areas when shrinking, where a painter's bilinear
    // stretch would alias.
    const QImage scaled = wrap_as_qimage(image).scaled(target.size(), Qt::IgnoreAspectRatio,
                                                       Qt::SmoothTransformation);
    require_allocated(scaled);
    QPainter painter(&surface);
    painter.drawImage(target.topLeft(), scaled);
    return surface;
}

QImage render_preview(const QString& path, const QString& type_text, QSize surface_size) {
    const std::optional<Image> image = load_preview_image(path, type_text);
    return image ? draw_preview(*image, surface_size) : blank_preview(surface_size);
}

}  // namespace pixmerle::ui
