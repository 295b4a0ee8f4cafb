/*
 * Builds the five resize tabs into one tab widget and the never-enlarge box into the left panel,
 * and translates between those controls and a ResizeRule. build_resize_pages must run first: it
 * fills the ResizePages pointers that read_resize_rule, show_resize_rule and on_resize_rule_change
 * all dereference. read_resize_rule takes the mode from the current tab index and the raw texts
 * from that tab's fields, and show_resize_rule goes the other way and switches to the rule's tab.
 * The tab order fixes the indexes that both switches and kBoxPage and kEdgePage rely on.
 */
#include "ui/settings/resize_pages.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/settings/setting_binding.h"
#include "ui/text/window_catalogue.h"
#include "ui/window/control_factory.h"
#include "ui/window/left_panel_band.h"

namespace pixmerle::ui {

namespace {

// Keeps the height percentage equal to the width percentage while cb_1 is checked. The
// copy runs on key release so it sees the text after the key took effect; it always goes
// from width to height, whichever field the key was released in.
class PercentCoupling : public QObject {
  public:
    // The coupling is parented to the check box, so Qt deletes it with that box. The two fields it
    // points to sit on the same page.
    PercentCoupling(QLineEdit* width, QLineEdit* height, QCheckBox* lock)
        : QObject(lock), width_(width), height_(height), lock_(lock) {
        width->installEventFilter(this);
        height->installEventFilter(this);
        connect(lock, &QCheckBox::clicked, this, &PercentCoupling::apply);
    }

    // Both fields share this filter. The event is never consumed, because the base eventFilter
    // returns false, so the key still reaches the field as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease) apply();
        return QObject::eventFilter(watched, event);
    }

  private:
    // With the box checked, typing "70" into the height while the width holds "50" puts "50" back
    // into the height on the key release.
    void apply() {
        if (lock_->isChecked()) height_->setText(width_->text());
    }

    QLineEdit* width_;
    QLineEdit* height_;
    QCheckBox* lock_;
};

// The page is created without a parent; addTab reparents it, so the tab widget owns it.
// autoFillBackground makes the page paint its own background.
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
    p.edtWidth_1Label = attach_caption(p.edtWidth_1, WindowText::tr("宽度 % "), CaptionSide::Left);
    p.edtHeight_1 = make_digit_edit(page, "edtHeight_1", QRect(72, 57, 121, 27));
    p.edtHeight_1Label =
        attach_caption(p.edtHeight_1, WindowText::tr("高度 % "), CaptionSide::Left);
    p.cb_1 = make_check_box(page, "cb_1", WindowText::tr("高度和宽度强制约束百分比相等"),
                            QRect(29, 92, 308, 17), false);
    // The coupling is owned by cb_1, so this bare new needs no delete. clicked fires only on a
    // user click, not on setChecked, so checking the box copies the width at once, while
    // unchecking copies nothing.
    new PercentCoupling(p.edtWidth_1, p.edtHeight_1, p.cb_1);
}

void build_pixels_page(ResizePages& p, QWidget* page) {
    p.edtWidth_2 = make_digit_edit(page, "edtWidth_2", QRect(60, 16, 121, 27));
    p.edtWidth_2Label = attach_caption(p.edtWidth_2, WindowText::tr("宽度"), CaptionSide::Left);
    p.edtHeight_2 = make_digit_edit(page, "edtHeight_2", QRect(60, 54, 121, 27));
    p.edtHeight_2Label = attach_caption(p.edtHeight_2, WindowText::tr("高度"), CaptionSide::Left);
    p.Label1 = make_label(page, "Label1", WindowText::tr("像素"), QRect(187, 20, 26, 19));
    p.Label2 = make_label(page, "Label2", WindowText::tr("像素"), QRect(187, 55, 26, 19));
}

// Both fields stay editable whichever button is checked. read_resize_rule reads both texts and
// takes only the side from the buttons. The two buttons share the page as parent, so checking one
// unchecks the other.
void build_one_side_page(ResizePages& p, QWidget* page) {
    p.RadioButton4 = make_radio_button(page, "RadioButton4", WindowText::tr("宽度"),
                                       QRect(32, 24, 49, 17), true);
    p.RadioButton5 = make_radio_button(page, "RadioButton5", WindowText::tr("高度"),
                                       QRect(32, 59, 49, 17), false);
    p.edtWidth_3 = make_digit_edit(page, "edtWidth_3", QRect(87, 21, 82, 27));
    p.edtHeight_3 = make_digit_edit(page, "edtHeight_3", QRect(87, 54, 82, 27));
    const QString keep_ratio = WindowText::tr("像素，保持原图宽度高度比例不变");
    p.Label3 = make_label(page, "Label3", keep_ratio, QRect(175, 24, 195, 19));
    p.Label4 = make_label(page, "Label4", keep_ratio, QRect(175, 56, 195, 19));
}

// rbFit and rbFill are siblings here, so they form their own exclusive pair, apart from the
// buttons on the other pages.
void build_box_page(ResizePages& p, QWidget* page) {
    p.edtWidth_4 = make_digit_edit(page, "edtWidth_4", QRect(60, 16, 121, 27));
    p.edtWidth_4Label = attach_caption(p.edtWidth_4, WindowText::tr("宽度"), CaptionSide::Left);
    p.edtHeight_4 = make_digit_edit(page, "edtHeight_4", QRect(60, 54, 121, 27));
    p.edtHeight_4Label = attach_caption(p.edtHeight_4, WindowText::tr("高度"), CaptionSide::Left);
    p.lbBoxWidthUnit =
        make_label(page, "lbBoxWidthUnit", WindowText::tr("像素"), QRect(187, 20, 26, 19));
    p.lbBoxHeightUnit =
        make_label(page, "lbBoxHeightUnit", WindowText::tr("像素"), QRect(187, 55, 26, 19));
    p.rbFit =
        make_radio_button(page, "rbFit", WindowText::tr("适应"), QRect(250, 20, 90, 17), true);
    p.rbFill = make_radio_button(page, "rbFill", WindowText::tr("填充裁切"), QRect(250, 57, 90, 17),
                                 false);
    p.lbFitHint = make_label(page, "lbFitHint", WindowText::tr("整张图放进框内，保持比例"),
                             QRect(345, 19, 260, 19));
    p.lbFillHint =
        make_label(page, "lbFillHint", WindowText::tr("铺满整个框，保持比例，居中裁掉多出的部分"),
                   QRect(345, 56, 300, 19));
}

// The edge page has one field, placed between the two buttons. Its text always travels as
// width_text, whichever edge is chosen.
void build_edge_page(ResizePages& p, QWidget* page) {
    p.rbLongEdge =
        make_radio_button(page, "rbLongEdge", WindowText::tr("长边"), QRect(32, 24, 49, 17), true);
    p.rbShortEdge = make_radio_button(page, "rbShortEdge", WindowText::tr("短边"),
                                      QRect(32, 59, 49, 17), false);
    p.edtEdge_5 = make_digit_edit(page, "edtEdge_5", QRect(87, 37, 82, 27));
    p.lbEdgeUnit = make_label(page, "lbEdgeUnit", WindowText::tr("像素，保持原图宽度高度比例不变"),
                              QRect(175, 41, 195, 19));
}

// toStdString encodes as UTF-8 and fromStdString decodes UTF-8, so a field's text survives a round
// trip through ResizeRule.
std::string utf8(const QLineEdit* edit) { return edit->text().toStdString(); }
QString qt_text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// The tab widget fills `parent` through a margin-free layout. Its hand cursor would pass down to
// every child that has no cursor of its own, which is why each page and every field sets one.
ResizePages build_resize_pages(QWidget* parent, QWidget* left_panel) {
    ResizePages p;
    p.PageControl1 = new QTabWidget(parent);
    p.PageControl1->setObjectName(QStringLiteral("PageControl1"));
    p.PageControl1->setCursor(Qt::PointingHandCursor);
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(p.PageControl1);

    // The order of these calls is the tab order: index 0 is percent, 1 pixels, 2 one side, 3 box
    // and 4 edge, matching the cases in read_resize_rule and show_resize_rule.
    build_percent_page(
        p, add_page(p.PageControl1, "TabSheet1", WindowText::tr("    按百分比修改    ")));
    build_pixels_page(p,
                      add_page(p.PageControl1, "TabSheet2", WindowText::tr("    按像素修改    ")));
    build_one_side_page(
        p, add_page(p.PageControl1, "TabSheet3", WindowText::tr("    按宽或高的像素修改    ")));
    build_box_page(p, add_page(p.PageControl1, "tsBoxPage", WindowText::tr("    按框修改    ")));
    build_edge_page(
        p, add_page(p.PageControl1, "tsEdgePage", WindowText::tr("    按长边或短边修改    ")));
    // Fields keep the ordinary text cursor.
    for (QLineEdit* edit : {p.edtWidth_1, p.edtHeight_1, p.edtWidth_2, p.edtHeight_2, p.edtWidth_3,
                            p.edtHeight_3, p.edtWidth_4, p.edtHeight_4, p.edtEdge_5}) {
        edit->setCursor(Qt::IBeamCursor);
    }
    // The box lives in left_panel rather than in a tab, so it stays visible whatever tab is shown.
    // Its caption comes from the no-enlarge row of the settings table.
    p.cbNoEnlarge = make_check_box(left_panel, "cbNoEnlarge", label_of(*find_setting("no-enlarge")),
                                   left_band::kNoEnlarge, false);
    return p;
}

ResizeRule read_resize_rule(const ResizePages& p) {
    ResizeRule rule;
    // The default branch handles index 0, and also any index not listed, as Percent.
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
            // Height is chosen only when RadioButton5 is checked; otherwise the side is Width.
            rule.side = p.RadioButton5->isChecked() ? ChosenSide::Height : ChosenSide::Width;
            break;
        case kBoxPage:
            // FitBox unless rbFill is checked.
            rule.mode = p.rbFill->isChecked() ? ResizeMode::FillBox : ResizeMode::FitBox;
            rule.width_text = utf8(p.edtWidth_4);
            rule.height_text = utf8(p.edtHeight_4);
            break;
        case kEdgePage:
            rule.mode = p.rbShortEdge->isChecked() ? ResizeMode::ShortEdge : ResizeMode::LongEdge;
            // height_text is left at ResizeRule's own default, since the edge page has no height
            // field.
            rule.width_text = utf8(p.edtEdge_5);
            break;
        default:
            rule.mode = ResizeMode::Percent;
            rule.width_text = utf8(p.edtWidth_1);
            rule.height_text = utf8(p.edtHeight_1);
            break;
    }
    // never-enlarge is read for every mode.
    rule.no_enlarge = p.cbNoEnlarge->isChecked();
    return rule;
}

// Each setText, setChecked and setCurrentIndex here emits the signals that on_resize_rule_change
// connects, so `changed` may run several times during one call, and on states that are only partly
// shown.
void show_resize_rule(const ResizePages& p, const ResizeRule& rule) {
    const auto fill = [&](QLineEdit* width, QLineEdit* height) {
        width->setText(qt_text(rule.width_text));
        // A null height means the page has no height field, and rule.height_text is then ignored.
        if (height) height->setText(qt_text(rule.height_text));
    };
    switch (rule.mode) {
        case ResizeMode::Percent:
            fill(p.edtWidth_1, p.edtHeight_1);
            // setText does not trigger the percentage coupling, which reacts only to key releases
            // and clicks. The stored height is therefore shown even when cb_1 is checked and the
            // width differs.
            p.PageControl1->setCurrentIndex(0);
            break;
        case ResizeMode::Pixels:
            fill(p.edtWidth_2, p.edtHeight_2);
            p.PageControl1->setCurrentIndex(1);
            break;
        case ResizeMode::ByOneSide:
            fill(p.edtWidth_3, p.edtHeight_3);
            (rule.side == ChosenSide::Height ? p.RadioButton5 : p.RadioButton4)->setChecked(true);
            p.PageControl1->setCurrentIndex(2);
            break;
        case ResizeMode::FitBox:
        case ResizeMode::FillBox:
            fill(p.edtWidth_4, p.edtHeight_4);
            (rule.mode == ResizeMode::FillBox ? p.rbFill : p.rbFit)->setChecked(true);
            p.PageControl1->setCurrentIndex(kBoxPage);
            break;
        case ResizeMode::LongEdge:
        case ResizeMode::ShortEdge:
            // The edge page passes no height field.
            fill(p.edtEdge_5, nullptr);
            (rule.mode == ResizeMode::ShortEdge ? p.rbShortEdge : p.rbLongEdge)->setChecked(true);
            p.PageControl1->setCurrentIndex(kEdgePage);
            break;
    }
    p.cbNoEnlarge->setChecked(rule.no_enlarge);
}

// Each connection is dropped when `context` is destroyed, and each one holds its own copy of
// `changed`.
void on_resize_rule_change(const ResizePages& p, QObject* context,
                           const std::function<void()>& changed) {
    // textChanged also covers the height that the percentage coupling writes.
    for (QLineEdit* edit : {p.edtWidth_1, p.edtHeight_1, p.edtWidth_2, p.edtHeight_2, p.edtWidth_3,
                            p.edtHeight_3, p.edtWidth_4, p.edtHeight_4, p.edtEdge_5})
        QObject::connect(edit, &QLineEdit::textChanged, context, changed);
    // Moving a choice flips two buttons, so `changed` runs twice for one switch.
    for (QRadioButton* choice :
         {p.RadioButton4, p.RadioButton5, p.rbFit, p.rbFill, p.rbLongEdge, p.rbShortEdge})
        QObject::connect(choice, &QRadioButton::toggled, context, changed);
    // A tab switch changes the mode that read_resize_rule reports.
    QObject::connect(p.PageControl1, &QTabWidget::currentChanged, context, changed);
    QObject::connect(p.cbNoEnlarge, &QCheckBox::toggled, context, changed);
}

}  // namespace pixmerle::ui
