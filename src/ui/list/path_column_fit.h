// The list's first (path) column takes the room its other columns leave: at the design
// width of the view it has its design width, and it grows and shrinks one pixel for each
// pixel the view does (never below a minimum), so wide windows show long paths whole and
// narrow ones keep every other column in sight. Whatever the number of columns: each of the
// others keeps the width it has (the user may drag it; the path column then follows).
#pragma once

#include <QObject>

class QTableView;

namespace pixmerle::ui {

class PathColumnFit : public QObject {
    Q_OBJECT

  public:
    // Fits `view`'s column 0 from now on. `design_view_width`: the view's width at the
    // window's design size; `design_widths(column)`: each column's width there;
    // `kept_in_view`: the columns, from the first, that the narrowest view still shows
    // (later ones may need the view scrolled).
    PathColumnFit(QTableView* view, int design_view_width, int (*design_widths)(int column),
                  int kept_in_view);

    static constexpr int kMinimumWidth = 80;

    // The narrowest view that shows the columns kept in view at their design widths beside
    // a path column of kMinimumWidth and the vertical scroll bar.
    int minimum_view_width() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void fit();

    QTableView* view_;
    int slack_;        // the room no column takes at the design size
    int other_width_;  // the design widths of the columns after the first
    int kept_width_;   // the design widths of the columns kept in view after the first
    bool fitting_ = false;
};

}  // namespace pixmerle::ui
