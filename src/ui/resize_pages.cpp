/*
 * Builds the three-tab resize control into a parent widget and reads back the rule the shown tab
 * holds. build_resize_pages puts PageControl1 in a margin-free layout that fills the parent, adds
 * the percent, pixels and one-side pages in that order, and fills each page with fixed-geometry
 * controls from the control factory, keeping every pointer in ResizePages. read_resize_rule maps
 * the current tab index back to a mode, so page order and its switch must agree.
 */
#include "ui/resize_pages.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/control_factory.h"

namespace pixmerle::ui {

namespace {

// Keeps the height percentage equal to the width percentage while cb_1 is checked. The
// copy runs on key release so it sees the text after the key took effect; it always goes
// from width to height, whichever field the key was released in.
class PercentCoupling : public QObject {
  public:
    // Parented to cb_1, so the coupling lives as long as the checkbox does. The click connection
    // makes checking the box copy the width at once, before any key is pressed.
    PercentCoupling(QLineEdit* width, QLineEdit* height, QCheckBox* lock)
        : QObject(lock), width_(width), height_(height), lock_(lock) {
        width->installEventFilter(this);
        height->installEventFilter(this);
        connect(lock, &QCheckBox::clicked, this, &PercentCoupling::apply);
    }

    // Only watches: every event goes on to the base class, so the field's own key handling is
    // untouched.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease) apply();
        return QObject::eventFilter(watched, event);
    }

  private:
    // Unchecked, nothing happens. Checked, the height is overwritten even after a key in the
    // height field: with both at 150, typing 9 into height shows 1509 until the key is released,
    // then 150 again.
    void apply() {
        if (lock_->isChecked()) height_->setText(width_->text());
    }

    QLineEdit* width_;
    QLineEdit* height_;
    QCheckBox* lock_;
};

// The page is made without a parent; addTab hands it to the tab widget, which owns it from then
// on.
QWidget* add_page(QTabWidget* pages, const char* name, const QString& caption) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    page->setAutoFillBackground(true);
    // The hand belongs to the tab strip; the page and its controls keep their own cursors.
    page->setCursor(Qt::ArrowCursor);
    pages->addTab(page, caption);
    return page;
}

void build_percent_page(ResizePages& p, QWidget* page) {
    p.edtWidth_1 = make_digit_edit(page, "edtWidth_1", QRect(72, 20, 121, 27));
    p.edtWidth_1Label = attach_caption(p.edtWidth_1, QStringLiteral("宽度 % "), CaptionSide::Left);
    p.edtHeight_1 = make_digit_edit(page, "edtHeight_1", QRect(72, 57, 121, 27));
    p.edtHeight_1Label =
        attach_caption(p.edtHeight_1, QStringLiteral("高度 % "), CaptionSide::Left);
    p.cb_1 = make_check_box(page, "cb_1", QStringLiteral("高度和宽度强制约束百分比相等"),
                            QRect(29, 92, 308, 17), false);
    // No pointer is kept: the coupling is owned through cb_1.
    new PercentCoupling(p.edtWidth_1, p.edtHeight_1, p.cb_1);
}

void build_pixels_page(ResizePages& p, QWidget* page) {
    p.edtWidth_2 = make_digit_edit(page, "edtWidth_2", QRect(60, 16, 121, 27));
    p.edtWidth_2Label = attach_caption(p.edtWidth_2, QStringLiteral("宽度"), CaptionSide::Left);
    p.edtHeight_2 = make_digit_edit(page, "edtHeight_2", QRect(60, 54, 121, 27));
    p.edtHeight_2Label = attach_caption(p.edtHeight_2, QStringLiteral("高度"), CaptionSide::Left);
    p.Label1 = make_label(page, "Label1", QStringLiteral("像素"), QRect(187, 20, 26, 19));
    p.Label2 = make_label(page, "Label2", QStringLiteral("像素"), QRect(187, 55, 26, 19));
}

void build_one_side_page(ResizePages& p, QWidget* page) {
    p.RadioButton4 = make_radio_button(page, "RadioButton4", QStringLiteral("宽度"),
                                       QRect(32, 24, 49, 17), true);
    p.RadioButton5 = make_radio_button(page, "RadioButton5", QStringLiteral("高度"),
                                       QRect(32, 59, 49, 17), false);
    p.edtWidth_3 = make_digit_edit(page, "edtWidth_3", QRect(87, 21, 82, 27));
    p.edtHeight_3 = make_digit_edit(page, "edtHeight_3", QRect(87, 54, 82, 27));
    const QString keep_ratio = QStringLiteral("像素，保持原图宽度高度比例不变");
    p.Label3 = make_label(page, "Label3", keep_ratio, QRect(175, 24, 195, 19));
    p.Label4 = make_label(page, "Label4", keep_ratio, QRect(175, 56, 195, 19));
}

// The field's text converted to UTF-8 as typed, with no trimming or checking here.
std::string utf8(const QLineEdit* edit) { return edit->text().toStdString(); }

}  // namespace

ResizePages build_resize_pages(QWidget* parent) {
    ResizePages p;
    p.PageControl1 = new QTabWidget(parent);
    p.PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Every child of the tab widget inherits the hand cursor, so add_page and the loop below set
    // the cursors that override it on pages and fields.
    p.PageControl1->setCursor(Qt::PointingHandCursor);
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(p.PageControl1);

    // Pages are added in the order the switch in read_resize_rule expects: percent at 0, pixels at
    // 1, one side at 2.
    build_percent_page(
        p, add_page(p.PageControl1, "TabSheet1", QStringLiteral("    按百分比修改    ")));
    build_pixels_page(p,
                      add_page(p.PageControl1, "TabSheet2", QStringLiteral("    按像素修改    ")));
    build_one_side_page(
        p, add_page(p.PageControl1, "TabSheet3", QStringLiteral("    按宽或高的像素修改    ")));
    // Fields keep the ordinary text cursor.
    for (QLineEdit* edit :
         {p.edtWidth_1, p.edtHeight_1, p.edtWidth_2, p.edtHeight_2, p.edtWidth_3, p.edtHeight_3}) {
        edit->setCursor(Qt::IBeamCursor);
    }
    return p;
}

// Any index other than 1 or 2 reads as Percent.
ResizeRule read_resize_rule(const ResizePages& p) {
    ResizeRule rule;
    switch (p.PageControl1->currentIndex()) {
        case 1:
            rule.mode = ResizeMode::Pixels;
            rule.width_text = utf8(p.edtWidth_2);
            rule.height_text = utf8(p.edtHeight_2);
            break;
        case 2:
            rule.mode = ResizeMode::ByOneSide;
            rule.width_text = utf8(p.edtWidth_3);
            rule.height_text = utf8(p.edtHeight_3);
            // Both fields are copied whichever side is chosen; the side is Width unless
            // RadioButton5 is checked.
            rule.side = p.RadioButton5->isChecked() ? ChosenSide::Height : ChosenSide::Width;
            break;
        default:
            rule.mode = ResizeMode::Percent;
            rule.width_text = utf8(p.edtWidth_1);
            rule.height_text = utf8(p.edtHeight_1);
            break;
    }
    return rule;
}

}  // namespace pixmerle::ui
