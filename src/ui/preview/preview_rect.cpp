#include "ui/preview/preview_rect.h"

#include <algorithm>
#include <cstdint>

namespace pixmerle::ui {

QRect preview_rect(QSize image, QSize surface) {
    const std::int64_t w = image.width();
    const std::int64_t h = image.height();
    const std::int64_t pw = surface.width();
    const std::int64_t ph = surface.height();
    if (w <= 0 || h <= 0 || pw <= 0 || ph <= 0) return {};
    // trunc(fit / longest * side) taken as one exact quotient: a float scale could drop
    // the longest side to one pixel short of the surface.
    const std::int64_t fit = std::min(pw, ph);
    const std::int64_t longest = std::max(w, h);
    const auto dw = static_cast<int>(fit * w / longest);
    const auto dh = static_cast<int>(fit * h / longest);
    return QRect((surface.width() - dw) / 2, (surface.height() - dh) / 2, dw, dh);
}

}  // namespace pixmerle::ui
