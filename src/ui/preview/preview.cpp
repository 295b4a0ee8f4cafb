#include "ui/preview/preview.h"

#include <QPainter>
#include <bit>
#include <memory>

#include "base/error.h"
#include "codecs/open_source.h"
#include "imaging/colour/viewing.h"
#include "imaging/pixels/raster.h"
#include "ui/list/image_list_entry.h"
#include "ui/list/path_bytes.h"
#include "ui/preview/preview_rect.h"

namespace pixmerle::ui {

namespace {

// Format_RGB32 stores 0xffRRGGBB words, which are the raster's B, G, R, 255 bytes only on
// little-endian.
static_assert(std::endian::native == std::endian::little,
              "the preview relies on the little-endian layout of Format_RGB32");

// A QImage over the raster's pixels without copying them; valid while the raster lives.
// The redraw composites over white and sets every fourth byte to 255, so it is opaque.
QImage wrap_raster(const Raster& raster) {
    return QImage(raster.data(), raster.width(), raster.height(),
                  static_cast<qsizetype>(raster.stride()), QImage::Format_RGB32);
}

}  // namespace

QImage blank_preview(QSize size) {
    QImage surface(size, QImage::Format_RGB32);
    if (surface.isNull()) throw Error(kOutOfResources);
    surface.fill(Qt::white);
    return surface;
}

QImage render_preview(const QString& path, const QString& type_text, QSize surface_size) {
    QImage surface = blank_preview(surface_size);
    const auto format = format_for_type_text(type_text.toStdString());
    if (!format) return surface;
    const std::unique_ptr<SourceDecoder> source = open_source_as(to_fs_path(path), *format);
    const PixelSize shown = shown_size(*source);
    const QRect target = preview_rect(QSize(shown.width, shown.height), surface_size);
    if (target.isEmpty()) return surface;
    Raster raster;
    redraw_for_viewing(*source, PixelSize{target.width(), target.height()}, raster);
    QPainter painter(&surface);
    painter.drawImage(target.topLeft(), wrap_raster(raster));
    return surface;
}

}  // namespace pixmerle::ui
