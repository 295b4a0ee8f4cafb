// What the list's new-size column says of one image under the rule being typed:
// "4032 x 3024 → 1920 x 1440"; "800 x 600（保持原尺寸）" when never-enlarge keeps the
// source's size; only the source's size while the rule's fields do not yet make a rule
// ("4032 x 3024 → 无法生成" when they do but the size is beyond the raster limit). Under a
// size limit the new size is an upper bound: "4032 x 3024 → 至多 1920 x 1440".
#pragma once

#include <QCoreApplication>
#include <QString>

#include "batch/rule/resize_rule.h"
#include "imaging/pixels/image_metadata.h"
#include "imaging/pixels/pixel_size.h"

namespace pixmerle::ui {

inline constexpr char kKeptSizeMark[] = QT_TRANSLATE_NOOP("Pixmerle", "（保持原尺寸）");
inline constexpr char kAtMost[] = QT_TRANSLATE_NOOP("Pixmerle", "至多 %1");
inline constexpr char kImpossibleSize[] = QT_TRANSLATE_NOOP("Pixmerle", "无法生成（尺寸过大）");

// `source`: the upright size of the image (both sides > 0); the rule applies to it turned
// by `turn` (--rotate, --flip), as a run's does; `size_limited`: a size limit is in force,
// which may make the output smaller.
QString new_size_text(PixelSize source, const ResizeRule& rule,
                      Orientation turn = Orientation::Upright, bool size_limited = false);

// The rule's fields make a rule, yet no output can be made of `source` turned by `turn`
// under it (its size is beyond the raster limit): the run would fail that image.
bool size_is_impossible(PixelSize source, const ResizeRule& rule,
                        Orientation turn = Orientation::Upright);

}  // namespace pixmerle::ui
