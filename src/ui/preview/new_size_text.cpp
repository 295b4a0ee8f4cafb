#include "ui/preview/new_size_text.h"

#include "base/error.h"
#include "batch/rule/target_size.h"
#include "imaging/colour/orientation.h"
#include "ui/text/window_catalogue.h"

namespace pixmerle::ui {
namespace {

QString size_text(PixelSize size) {
    return QStringLiteral("%1 x %2").arg(size.width).arg(size.height);
}

}  // namespace

QString new_size_text(PixelSize source, const ResizeRule& rule, Orientation turn) {
    const QString from = size_text(source);
    const PixelSize turned = oriented_size(source.width, source.height, turn);
    try {
        const TargetSize target = compute_target_size(rule, turned.width, turned.height);
        // A size kept but its sides swapped is told as the new size it is.
        if (rule.no_enlarge && target.size() == source && !target.window) {
            ResizeRule enlarging = rule;
            enlarging.no_enlarge = false;
            if (compute_target_size(enlarging, turned.width, turned.height) != target)
                return from + WindowText::tr(kKeptSizeMark);
        }
        return from + QStringLiteral(" → ") + size_text(target.size());
    } catch (const Error&) {
        return from;
    }
}

}  // namespace pixmerle::ui
