/*
 * Tests for the three classic resize pages of the main window. The first checks the lock box,
 * which copies the width percentage into the height field on each key release. The second checks
 * that the six entry fields keep only digits. The third checks that read_resize_rule takes its
 * mode and texts from the page shown. Each test starts a fresh window through the WindowTest
 * fixture and drives the widgets with simulated keys, clicks or direct setters.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

#include "ui/window_fixture.h"

namespace pixmerle::ui {
namespace {

TEST_F(WindowTest, LockedPercentagesCopyWidthToHeightAtEveryKeyRelease) {
    start_window();
    TfrmMain& w = *window;
    QTest::mouseClick(w.cb_1, Qt::LeftButton);
    ASSERT_TRUE(w.cb_1->isChecked());

    // A press alone sends no release event, so the height field is still empty.
    QTest::keyPress(w.edtWidth_1, Qt::Key_5);
    EXPECT_EQ(w.edtHeight_1->text(), "");  // the copy waits for the release
    QTest::keyRelease(w.edtWidth_1, Qt::Key_5);
    EXPECT_EQ(w.edtHeight_1->text(), "5");
    QTest::keyClick(w.edtWidth_1, Qt::Key_0);
    EXPECT_EQ(w.edtHeight_1->text(), "50");

    // Typing in the height field is overwritten by the width at the release.
    QTest::keyClicks(w.edtHeight_1, "70");
    // Each release inside the height field copies the width back, so the typed 7 and 0 are both
    // replaced by "50".
    EXPECT_EQ(w.edtHeight_1->text(), "50");

    // Unlocked, the fields are independent; locking again copies at once.
    QTest::mouseClick(w.cb_1, Qt::LeftButton);
    // The second click unlocked the fields, so the 7 is appended to the "50" already there.
    QTest::keyClicks(w.edtHeight_1, "7");
    EXPECT_EQ(w.edtHeight_1->text(), "507");
    // The third click locks again, and the copy is made at once, dropping the 7.
    QTest::mouseClick(w.cb_1, Qt::LeftButton);
    EXPECT_EQ(w.edtHeight_1->text(), "50");
}

TEST_F(WindowTest, EntryFieldsTakeOnlyDigits) {
    start_window();
    TfrmMain& w = *window;
    for (QLineEdit* edit :
         {w.edtWidth_1, w.edtHeight_1, w.edtWidth_2, w.edtHeight_2, w.edtWidth_3, w.edtHeight_3}) {
        // Of "1a-2 .3" the letter, minus, blank and dot are all refused, so only 1, 2 and 3 reach
        // the field.
        QTest::keyClicks(edit, "1a-2 .3");
        EXPECT_EQ(edit->text(), "123") << edit->objectName().toStdString();
    }
}

TEST_F(WindowTest, RuleComesFromTheShownPageAndItsFieldsOnly) {
    start_window();
    TfrmMain& w = *window;
    w.edtWidth_1->setText("50");
    w.edtHeight_1->setText("60");
    w.edtWidth_2->setText("200");
    w.edtHeight_2->setText("");
    w.edtWidth_3->setText("800");
    w.edtHeight_3->setText("300");

    struct Expected {
        int page;
        bool height_side;
        ResizeMode mode;
        std::string width, height;
        ChosenSide side;
    };
    // The empty height on the pixel page comes back as empty text rather than a number. Both
    // edge-page rows read both fields; only the chosen side differs with the radio button.
    const Expected cases[] = {
        {0, false, ResizeMode::Percent, "50", "60", ChosenSide::Width},
        {1, false, ResizeMode::Pixels, "200", "", ChosenSide::Width},
        {2, false, ResizeMode::ByOneSide, "800", "300", ChosenSide::Width},
        {2, true, ResizeMode::ByOneSide, "800", "300", ChosenSide::Height},
    };
    for (const Expected& c : cases) {
        w.PageControl1->setCurrentIndex(c.page);
        (c.height_side ? w.RadioButton5 : w.RadioButton4)->setChecked(true);
        const ResizeRule rule = read_resize_rule(w);
        EXPECT_EQ(rule.mode, c.mode);
        EXPECT_EQ(rule.width_text, c.width);
        EXPECT_EQ(rule.height_text, c.height);
        EXPECT_EQ(rule.side, c.side);
    }
}

}  // namespace
}  // namespace pixmerle::ui
