// What the list's new-size column says of one image under the rule being typed:
// "4032 x 3024 → 1920 x 1440"; "800 x 600（保持原尺寸）" when never-enlarge keeps the
// source's size; only the source's size while the rule's fields do not yet make a rule
// (or give a size beyond the raster limit).
#pragma once

#include <QCoreApplication>
#include <QString>

#include "batch/rule/resize_rule.h"
#include "imaging/pixels/image_metadata.h"
#include "imaging/pixels/pixel_size.h"

namespace pixmerle::ui {

inline constexpr char kKeptSizeMark[] = QT_TRANSLATE_NOOP("Pixmerle", "（保持原尺寸）");

// `source`: the upright size of the image (both sides > 0); the rule applies to it turned
// by `turn` (--rotate, --flip), as a run's does.
QString new_size_text(PixelSize source, const ResizeRule& rule,
                      Orientation turn = Orientation::Upright);

}  // namespace pixmerle::ui
