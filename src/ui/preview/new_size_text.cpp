#include "ui/preview/new_size_text.h"

#include "base/error.h"
#include "batch/rule/target_size.h"
#include "batch/rule/validation.h"
#include "imaging/colour/orientation.h"
#include "ui/text/window_catalogue.h"

namespace pixmerle::ui {
namespace {

QString size_text(PixelSize size) {
    return QStringLiteral("%1 x %2").arg(size.width).arg(size.height);
}

// The rule's fields make a rule: a failed size is then the image's, not the typing's.
bool complete(const ResizeRule& rule) {
    try {
        return check_batch_request("-", 1, rule).outcome == CheckOutcome::Passed;
    } catch (const Error&) {
        return false;
    }
}

// The rule without never-enlarge would change the size (or make one beyond the limit,
// which never-enlarge keeps from happening).
bool enlarges(const ResizeRule& rule, PixelSize turned, const TargetSize& kept) {
    ResizeRule enlarging = rule;
    enlarging.no_enlarge = false;
    try {
        return compute_target_size(enlarging, turned.width, turned.height) != kept;
    } catch (const Error&) {
        return true;
    }
}

}  // namespace

QString new_size_text(PixelSize source, const ResizeRule& rule, Orientation turn,
                      bool size_limited) {
    const QString from = size_text(source);
    const PixelSize turned = oriented_size(source.width, source.height, turn);
    try {
        const TargetSize target = compute_target_size(rule, turned.width, turned.height);
        // A size kept but its sides swapped is told as the new size it is.
        if (rule.no_enlarge && target.size() == source && !target.window &&
            enlarges(rule, turned, target))
            return from + WindowText::tr(kKeptSizeMark);
        const QString to = size_text(target.size());
        return from + QStringLiteral(" → ") + (size_limited ? WindowText::tr(kAtMost).arg(to) : to);
    } catch (const Error&) {
        if (complete(rule)) return from + QStringLiteral(" → ") + WindowText::tr(kImpossibleSize);
        return from;
    }
}

bool size_is_impossible(PixelSize source, const ResizeRule& rule, Orientation turn) {
    const PixelSize turned = oriented_size(source.width, source.height, turn);
    try {
        (void)compute_target_size(rule, turned.width, turned.height);
        return false;
    } catch (const Error&) {
        return complete(rule);
    }
}

}  // namespace pixmerle::ui
