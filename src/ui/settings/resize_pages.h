// The resize pages of PageControl1 and the rule they express: the classic three
// (percentages, pixels, one side), whose page index is their ResizeMode, then a box page
// (fit or fill) and an edge page (long or short); and the never-enlarge check box, which
// sits in the left panel so that it shows whatever page is shown.
#pragma once

#include <functional>

#include "batch/rule/resize_rule.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QObject;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace pixmerle::ui {

struct ResizePages {
    QTabWidget* PageControl1 = nullptr;
    // Percent page
    QLineEdit* edtWidth_1 = nullptr;
    QLabel* edtWidth_1Label = nullptr;
    QLineEdit* edtHeight_1 = nullptr;
    QLabel* edtHeight_1Label = nullptr;
    QCheckBox* cb_1 = nullptr;
    // Pixels page
    QLineEdit* edtWidth_2 = nullptr;
    QLabel* edtWidth_2Label = nullptr;
    QLineEdit* edtHeight_2 = nullptr;
    QLabel* edtHeight_2Label = nullptr;
    QLabel* Label1 = nullptr;  // "像素" after the width
    QLabel* Label2 = nullptr;  // "像素" after the height
    // One-side page
    QRadioButton* RadioButton4 = nullptr;
    QRadioButton* RadioButton5 = nullptr;
    QLineEdit* edtWidth_3 = nullptr;
    QLineEdit* edtHeight_3 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    // Box page: the box, then fit (checked at start) or fill, each with its hint
    QLineEdit* edtWidth_4 = nullptr;
    QLabel* edtWidth_4Label = nullptr;
    QLineEdit* edtHeight_4 = nullptr;
    QLabel* edtHeight_4Label = nullptr;
    QLabel* lbBoxWidthUnit = nullptr;   // "像素"
    QLabel* lbBoxHeightUnit = nullptr;  // "像素"
    QRadioButton* rbFit = nullptr;
    QRadioButton* rbFill = nullptr;
    QLabel* lbFitHint = nullptr;
    QLabel* lbFillHint = nullptr;
    // Edge page: the long edge (checked at start) or the short one, and its one field
    QRadioButton* rbLongEdge = nullptr;
    QRadioButton* rbShortEdge = nullptr;
    QLineEdit* edtEdge_5 = nullptr;
    QLabel* lbEdgeUnit = nullptr;
    // In the left panel, for every rule
    QCheckBox* cbNoEnlarge = nullptr;
};

// The page indexes of the two pages after the classic three.
inline constexpr int kBoxPage = 3;
inline constexpr int kEdgePage = 4;

// Builds the pages into `parent` (PageControl1 fills it) and cbNoEnlarge into its slot of
// `left_panel` (left_panel_band.h), unchecked. Every entry field accepts only digits as
// typed; RadioButton4, rbFit and rbLongEdge start checked. Wires the percentage coupling:
// on a click of cb_1 and on every key release in either percentage field, while cb_1 is
// checked, edtHeight_1 takes the text of edtWidth_1.
ResizePages build_resize_pages(QWidget* parent, QWidget* left_panel);

// The rule as the controls hold it now: the shown page's mode and its raw field texts,
// and never-enlarge.
ResizeRule read_resize_rule(const ResizePages& pages);

// Shows `rule`'s page with its fields and choice, and never-enlarge, as read_resize_rule
// would read them back; the other pages keep what they hold.
void show_resize_rule(const ResizePages& pages, const ResizeRule& rule);

// Every control whose change changes read_resize_rule's result: the pages' fields and
// choices, PageControl1 itself and cbNoEnlarge. `changed` runs after each such change.
void on_resize_rule_change(const ResizePages& pages, QObject* context,
                           const std::function<void()>& changed);

}  // namespace pixmerle::ui
