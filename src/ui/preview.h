// The preview of one list row: the row's file decoded with the decoder its type text
// names and drawn, scaled to fit and centred (preview_rect), smooth-scaled, over a
// white surface of the preview's size. Transparent pixels show the white surface.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

#include "imaging/pixels/image.h"

namespace pixmerle::ui {

// A white surface of `size`: the cleared preview. Throws Error(kOutOfResources) when it
// cannot be allocated.
QImage blank_preview(QSize size);

// The decoded file `path` as the preview draws it, chosen by its type text as below;
// nothing for an empty or unknown type (the file is not touched). Throws as below.
std::optional<Image> load_preview_image(const QString& path, const QString& type_text);

// `image` drawn on a white surface of `surface`, upright and in sRGB, scaled to fit and
// centred. Throws Error(kOutOfResources) when a surface cannot be allocated.
QImage draw_preview(const Image& image, QSize surface);

// The preview of the file `path` with type text `type_text` ("jpg", "JPG", "png", ...,
// compared without regard to case) on a surface of `surface`. An empty or unknown type
// gives blank_preview(surface) without touching the file. Throws Error with the
// decoder's message ("Cannot open file "%s". %s" for a file that cannot be opened, the
// decoder's reason for a corrupt one).
QImage render_preview(const QString& path, const QString& type_text, QSize surface);

// A QImage over `image`'s pixels without copying them (B, G, R, A bytes are
// QImage::Format_ARGB32 on a little-endian machine; Format_RGB32 when `image.opaque`).
// Valid only while `image` lives and is not changed.
QImage wrap_as_qimage(const Image& image);

}  // namespace pixmerle::ui
