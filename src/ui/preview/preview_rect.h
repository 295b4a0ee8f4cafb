// Where the preview draws a w x h image on a Pw x Ph surface: scaled by
// min(Pw, Ph) / max(w, h), so it always fits, and centred. Computed exactly in integers
// (truncating), so a side that fills the surface fills it to the last pixel:
//   1000 x 500 on 394 x 453 -> left 0,  top 128, 394 x 197
//   500 x 1000 on 394 x 453 -> left 98, top 29,  197 x 394
//   100 x 100  on 394 x 453 -> left 0,  top 29,  394 x 394
#pragma once

#include <QRect>
#include <QSize>

namespace pixmerle::ui {

// The drawing rectangle: QRect(left, top, dw, dh), covering [left, left + dw) x
// [top, top + dh). An empty image or surface gives an empty rectangle.
QRect preview_rect(QSize image, QSize surface);

}  // namespace pixmerle::ui
