// Creation of the window's fixed-position controls: each gets its name as objectName,
// its parent, its caption and its geometry in one call.
#pragma once

#include <QRect>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

namespace pixmerle::ui {

QLabel* make_label(QWidget* parent, const char* name, const QString& text, const QRect& geometry);
QCheckBox* make_check_box(QWidget* parent, const char* name, const QString& text,
                          const QRect& geometry, bool checked);
QRadioButton* make_radio_button(QWidget* parent, const char* name, const QString& text,
                                const QRect& geometry, bool checked);
// A line edit whose typed input is limited to the digits 0-9.
QLineEdit* make_digit_edit(QWidget* parent, const char* name, const QRect& geometry);

// Where an edit's caption sits, as labelled edits place it: 19 pixels high, 3 pixels away.
enum class CaptionSide { Above, Left };
// A caption label named "<edit name>Label" for `edit`, placed on `side` of it.
QLabel* attach_caption(QLineEdit* edit, const QString& text, CaptionSide side);

}  // namespace pixmerle::ui
