/*
 * Builds the window's fixed-position controls: every maker creates its widget under the given
 * parent, names and places it through one shared helper, then sets its starting state.
 * attach_caption derives its label's name and rectangle from an edit that already exists, so the
 * edit must be named, placed and parented before its caption is attached.
 */
#include "ui/window/control_factory.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>

namespace pixmerle::ui {

namespace {

// The caption sizes named in the header, shared by both caption sides.
constexpr int kCaptionHeight = 19;
constexpr int kCaptionSpacing = 3;

// Returns the pointer it was given, still typed as the concrete widget, so each maker can set more
// on it.
template <typename Widget>
Widget* place(Widget* widget, const char* name, const QRect& geometry) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

}  // namespace

QLabel* make_label(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
    return place(new QLabel(text, parent), name, geometry);
}

QCheckBox* make_check_box(QWidget* parent, const char* name, const QString& text,
                          const QRect& geometry, bool checked) {
    auto* box = place(new QCheckBox(text, parent), name, geometry);
    box->setChecked(checked);
    return box;
}

QRadioButton* make_radio_button(QWidget* parent, const char* name, const QString& text,
                                const QRect& geometry, bool checked) {
    auto* button = place(new QRadioButton(text, parent), name, geometry);
    button->setChecked(checked);
    return button;
}

QLineEdit* make_digit_edit(QWidget* parent, const char* name, const QRect& geometry) {
    auto* edit = place(new QLineEdit(parent), name, geometry);
    // One expression is built once and shared by every digit edit. "[0-9]*" also matches nothing,
    // so an emptied field is still accepted. Each validator is parented to its edit and is deleted
    // with it.
    static const QRegularExpression digits(QStringLiteral("[0-9]*"));
    edit->setValidator(new QRegularExpressionValidator(digits, edit));
    return edit;
}

QLabel* attach_caption(QLineEdit* edit, const QString& text, CaptionSide side) {
    // For an edit named "edtDir" the caption is named "edtDirLabel".
    const QByteArray name = edit->objectName().toLatin1() + "Label";
    const QRect field = edit->geometry();
    QRect geometry;
    if (side == CaptionSide::Above) {
        // The caption ends 3 pixels above the field: for a field at top 100 the caption spans 78
        // to 97.
        geometry = QRect(field.left(), field.top() - kCaptionSpacing - kCaptionHeight,
                         field.width(), kCaptionHeight);
    } else {
        // The width fits the text, plus 2 pixels. The caption is centred on the field's height: a
        // 27-pixel field puts its top at field top + (27 - 19) / 2 = +4.
        const int width = QFontMetrics(edit->font()).horizontalAdvance(text) + 2;
        geometry =
            QRect(field.left() - kCaptionSpacing - width,
                  field.top() + (field.height() - kCaptionHeight) / 2, width, kCaptionHeight);
    }
    auto* label = make_label(edit->parentWidget(), name.constData(), text, geometry);
    // As buddy, the caption's mnemonic moves focus to the edit.
    label->setBuddy(edit);
    return label;
}

}  // namespace pixmerle::ui
