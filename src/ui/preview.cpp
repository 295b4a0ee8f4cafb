#include "ui/preview.h"

#include <QPainter>
#include <bit>
#include <cstring>

#include "base/error.h"
#include "codecs/decode.h"
#include "imaging/pixels/raster.h"
#include "imaging/colour/viewing.h"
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

// The scaled image's pixels in a raster, for the step every redrawn image goes through.
Raster raster_from(const QImage& image) {
    Raster raster;
    raster.set_size(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(raster.row(y), image.constScanLine(y), raster.stride());
    return raster;
}

// A QImage over the raster's pixels without copying them; valid while the raster lives.
QImage wrap_raster(const Raster& raster, QImage::Format format) {
    return QImage(raster.data(), raster.width(), raster.height(),
                  static_cast<qsizetype>(raster.stride()), format);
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
    const PixelSize shown = shown_size(image);
    const QRect target = preview_rect(QSize(shown.width, shown.height), surface_size);
    if (target.isEmpty()) return surface;

    // Scaled as stored, then turned upright and into sRGB like a batch's raster. QImage's
    // smooth scaling averages areas when shrinking, where a painter's bilinear stretch
    // would alias.
    const PixelSize stored =
        oriented_size(target.width(), target.height(), image.metadata.orientation);
    const QImage::Format pixel_format = image.opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32;
    const QImage scaled = wrap_as_qimage(image)
                              .scaled(QSize(stored.width, stored.height), Qt::IgnoreAspectRatio,
                                      Qt::SmoothTransformation)
                              .convertToFormat(pixel_format);
    require_allocated(scaled);
    Raster raster = raster_from(scaled);
    finish_for_viewing(image.metadata, raster);
    QPainter painter(&surface);
    painter.drawImage(target.topLeft(), wrap_raster(raster, pixel_format));
    return surface;
}

QImage render_preview(const QString& path, const QString& type_text, QSize surface_size) {
    const std::optional<Image> image = load_preview_image(path, type_text);
    return image ? draw_preview(*image, surface_size) : blank_preview(surface_size);
}

}  // namespace pixmerle::ui
