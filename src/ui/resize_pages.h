// The three resize pages of PageControl1 (percentages, pixels, one side) and the rule they
// express. The page index is the ResizeMode.
#pragma once

#include "batch/rule/resize_rule.h"

class QCheckBox;
class QLabel;
class QLineEdit;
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
};

// Builds the pages into `parent` (PageControl1 fills it). Every entry field accepts only
// digits as typed; RadioButton4 starts checked. Wires the percentage coupling: on a click
// of cb_1 and on every key release in either percentage field, while cb_1 is checked,
// edtHeight_1 takes the text of edtWidth_1.
ResizePages build_resize_pages(QWidget* parent);

// The rule as the controls hold it now: the shown page's mode and its raw field texts.
ResizeRule read_resize_rule(const ResizePages& pages);

}  // namespace pixmerle::ui
