/*
 * Checks two things. First, message_display_text turns each CR/LF pair, in either order, and each
 * lone CR or LF into one line break and leaves all other text as it is. Second, QMessageBoxSink
 * shows one application-modal box per message kind, with that kind's caption, icon, buttons and
 * default button. show_and_press queues a zero-delay timer before it calls show, so the timer's
 * callback runs inside the box's modal loop. The callback records the box and clicks a button,
 * which closes the box and lets show return its result.
 */
#include "ui/dialogs/message_box_sink.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace pixmerle::ui {
namespace {

TEST(MessageDisplayText, CrLfPairsInEitherOrderBecomeOneBreakEach) {
    // Pairs are taken from the left: "\n\r" and then "\n\r" again give two breaks, so the result
    // is "a\n\nb".
    EXPECT_EQ(message_display_text("a\n\r\n\rb"), "a\n\nb");
    // One "\r\n" pair, one lone CR and one lone LF each become a single break.
    EXPECT_EQ(message_display_text("a\r\nb\rc\nd"), "a\nb\nc\nd");
    // Text with no CR or LF, including its trailing space, comes back unchanged.
    EXPECT_EQ(message_display_text("应用程序已经运行。 "), "应用程序已经运行。 ");
}

// Filled in by the timer callback while the box is open, then compared with the expected case.
struct SeenBox {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton default_button = QMessageBox::NoButton;
    bool modal = false;
};

// Shows one box through the sink; while it is open, records it and presses `button`.
std::pair<SeenBox, bool> show_and_press(MessageKind kind, QMessageBox::StandardButton button) {
    SeenBox seen;
    // The callback captures by reference. This holds because sink.show blocks until the click, so
    // `seen` is still alive when the callback writes to it.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = {box->windowTitle(),
                box->text(),
                box->icon(),
                box->standardButtons(),
                box->standardButton(box->defaultButton()),
                box->windowModality() == Qt::ApplicationModal};
        // Clicking ends the box's modal loop, and only then does show return.
        box->button(button)->click();
    });
    QMessageBoxSink sink;
    // The "\n\r" in the text should reach the box as a single break.
    const bool result = sink.show(kind, std::string(message_caption(kind)), "第一行\n\r第二行");
    return {seen, result};
}

TEST(QMessageBoxSink, EachKindHasItsCaptionIconAndButtons) {
    // The two Question rows differ only in the button pressed, to check both results.
    const struct {
        MessageKind kind;
        const char* caption;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton default_button;  // what Enter presses
        QMessageBox::StandardButton press;
        bool result;
    } cases[] = {
        {MessageKind::Info, "提示", QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok,
         QMessageBox::Ok, false},
        {MessageKind::Warning, "警告", QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok,
         QMessageBox::Ok, false},
        {MessageKind::Error, "错误", QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok,
         QMessageBox::Ok, false},
        {MessageKind::Question, "提示", QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::Yes, QMessageBox::Yes, true},
        {MessageKind::Question, "提示", QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::Yes, QMessageBox::No, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        const auto [seen, result] = show_and_press(c.kind, c.press);
        EXPECT_EQ(seen.title, c.caption);
        EXPECT_EQ(seen.text, "第一行\n第二行");
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.buttons, c.buttons);
        EXPECT_EQ(seen.default_button, c.default_button);
        EXPECT_TRUE(seen.modal);
        // Only a Question answered with Yes returns true; every other case returns false.
        EXPECT_EQ(result, c.result);
    }
}

}  // namespace
}  // namespace pixmerle::ui
