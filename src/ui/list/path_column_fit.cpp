/*
 * Keeps column 0 of a table view filling whatever width the other columns leave. The constructor
 * sums the design widths into other_width_ and kept_width_ and works out the slack the design view
 * leaves unused. fit then sets column 0 to the view width minus that slack minus the current
 * widths of columns 1 onward, never below kMinimumWidth. fit runs at construction, on every resize
 * of the view and whenever another column is resized.
 */
#include "ui/list/path_column_fit.h"

#include <QEvent>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <algorithm>

namespace pixmerle::ui {

PathColumnFit::PathColumnFit(QTableView* view, int design_view_width,
                             int (*design_widths)(int column), int kept_in_view)
    : QObject(view), view_(view) {
    other_width_ = 0;
    kept_width_ = 0;
    // The view's model must already be set, because its column count decides which design widths
    // are summed.
    for (int column = 1; column < view->model()->columnCount(); ++column) {
        other_width_ += design_widths(column);
        if (column < kept_in_view) kept_width_ += design_widths(column);
    }
    // With a design view width of 650 and widths 250, 50, 70, 70, 190, other_width_ is 380 and
    // slack_ is 20; a 700-pixel view then gets a path column of 700 − 20 − 380 = 300.
    slack_ = design_view_width - design_widths(0) - other_width_;
    view->installEventFilter(this);
    // Another column dragged wider or narrower: the path column gives or takes the room.
    connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
        if (column != 0) fit();
    });
    fit();
}

int PathColumnFit::minimum_view_width() const {
    return kMinimumWidth + kept_width_ + 2 * view_->frameWidth() +
           view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view_);
}

bool PathColumnFit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::Resize) fit();
    // The event is passed on, so the view still handles its own resize.
    return QObject::eventFilter(watched, event);
}

void PathColumnFit::fit() {
    // setColumnWidth can report a resize back into this object; fitting_ stops a nested fit from
    // running while one is in progress.
    if (fitting_) return;
    fitting_ = true;
    const QHeaderView* header = view_->horizontalHeader();
    int others = 0;
    for (int column = 1; column < header->count(); ++column) others += header->sectionSize(column);
    view_->setColumnWidth(0, std::max(kMinimumWidth, view_->width() - slack_ - others));
    fitting_ = false;
}

}  // namespace pixmerle::ui
