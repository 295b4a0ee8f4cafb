// The preview of one list row: the row's file opened with the codec its type text names
// and redrawn by the batch's redraw straight to the size it is shown at (so a JPEG
// shrinks on load and no full-size image is kept beyond what the codec needs), upright
// and in sRGB, scaled to fit and centred (preview_rect) on a white surface of the
// preview's size. Transparent pixels show the white surface.
//
// Nothing here touches a widget: a preview may be rendered on any thread.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace pixmerle::ui {

// A white surface of `size`: the cleared preview. Throws Error(kOutOfResources) when it
// cannot be allocated.
QImage blank_preview(QSize size);

// The preview of the file `path` with type text `type_text` ("jpg", "JPG", "png", ...,
// compared without regard to case: format_for_type_text) on a surface of `surface`. An
// empty or unknown type gives blank_preview(surface) without touching the file. Throws
// Error with open_source_as's messages, which name the file ("Cannot open file "%s". %s"
// for a file that cannot be opened, "Cannot decode image "%s". %s" for a corrupt one),
// and Error(kOutOfResources) when memory runs out.
QImage render_preview(const QString& path, const QString& type_text, QSize surface);

}  // namespace pixmerle::ui
