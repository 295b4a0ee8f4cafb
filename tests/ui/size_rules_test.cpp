// The box and edge pages, never-enlarge, the rule remembered across starts, and the list's
// new-size column.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <filesystem>
#include <fstream>

#include "codecs/open_source.h"
#include "ui/list/image_list_model.h"
#include "ui/preview/new_size_text.h"
#include "ui/sample_images.h"
#include "ui/window/left_panel_band.h"
#include "ui/window_fixture.h"

namespace pixmerle::ui {
namespace {

namespace fs = std::filesystem;

// Fixture that gives each test an "in" and an "out" folder under dir_path(), created by SetUp. It
// also has helpers to add files through the fake open dialog and to read the list's new-size
// column.
class SizeRulesTest : public WindowTest {
  protected:
    fs::path sources = dir_path() / "in";
    fs::path outputs = dir_path() / "out";

    void SetUp() override {
        fs::create_directories(sources);
        fs::create_directories(outputs);
    }
    // Queues one answer for the fake file dialog, then clicks Add so the window's open dialog
    // returns these paths.
    void add_files(const std::vector<fs::path>& files) {
        QStringList paths;
        for (const fs::path& file : files) paths << qt_path(file);
        dialogs.file_answers.push_back(paths);
        QTest::mouseClick(window->btnAdd, Qt::LeftButton);
    }
    // Text of the NewSizeColumn cell for the row, read straight from the model.
    QString new_size(int row) const {
        return window->imageList->data(window->imageList->index(row, ImageListModel::NewSizeColumn))
            .toString();
    }
};

TEST_F(SizeRulesTest, EveryPageIsOneClickAwayAndGivesItsRule) {
    start_window();
    TfrmMain& w = *window;
    ASSERT_EQ(w.size(), QSize(1159, 663));
    ASSERT_EQ(w.PageControl1->count(), 5);
    EXPECT_EQ(w.PageControl1->tabText(kBoxPage), "    按框修改    ");
    EXPECT_EQ(w.PageControl1->tabText(kEdgePage), "    按长边或短边修改    ");
    // Every tab lies wholly inside the strip, so the strip never scrolls.
    QTabBar* strip = w.PageControl1->tabBar();
    // The edge page's tab ends within the tab widget's width, so no scroll arrows are needed to
    // reach it.
    EXPECT_LE(strip->tabRect(kEdgePage).right(), w.PageControl1->width());
    // A point at the middle of the tab hits that same tab, so the click below lands on it.
    EXPECT_EQ(strip->tabAt(strip->tabRect(kEdgePage).center()), kEdgePage);
    // The new pages' controls lie inside a page (as the shown one is laid out) and clear of
    // each other.
    const QSize page_size = w.PageControl1->currentWidget()->size();
    for (const int page : {kBoxPage, kEdgePage}) {
        const QWidget* sheet = w.PageControl1->widget(page);
        const QList<QWidget*> controls =
            sheet->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        // Each pair is compared in both orders; a control is only skipped against itself.
        for (const QWidget* control : controls) {
            EXPECT_TRUE(QRect(QPoint(0, 0), page_size).contains(control->geometry()))
                << control->objectName().toStdString();
            for (const QWidget* other : controls)
                EXPECT_TRUE(control == other || !control->geometry().intersects(other->geometry()))
                    << control->objectName().toStdString() << " "
                    << other->objectName().toStdString();
        }
    }
    // The never-enlarge box sits on the left panel rather than on a page, so it stays visible on
    // both pages, as the loop below checks.
    EXPECT_EQ(w.cbNoEnlarge->parentWidget(), w.Panel1);
    EXPECT_EQ(w.cbNoEnlarge->geometry(), left_band::kNoEnlarge);
    EXPECT_FALSE(w.cbNoEnlarge->isChecked());

    w.edtWidth_4->setText("1920");
    w.edtHeight_4->setText("1080");
    w.edtEdge_5->setText("800");
    const struct {
        int page;
        QRadioButton* choice;
        bool no_enlarge;
        ResizeMode mode;
        std::string width, height;
    } cases[] = {
        {kBoxPage, w.rbFit, false, ResizeMode::FitBox, "1920", "1080"},
        {kBoxPage, w.rbFill, true, ResizeMode::FillBox, "1920", "1080"},
        {kEdgePage, w.rbLongEdge, false, ResizeMode::LongEdge, "800", ""},
        {kEdgePage, w.rbShortEdge, true, ResizeMode::ShortEdge, "800", ""},
    };
    for (const auto& c : cases) {
        // The page is chosen by clicking the tab's centre, as a user would, rather than by
        // setCurrentIndex.
        QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(c.page).center());
        ASSERT_EQ(w.PageControl1->currentIndex(), c.page);
        // Clicks 6 pixels from the left at half height, where the radio's round mark is.
        QTest::mouseClick(c.choice, Qt::LeftButton, {}, QPoint(6, c.choice->height() / 2));
        w.cbNoEnlarge->setChecked(c.no_enlarge);
        EXPECT_TRUE(w.cbNoEnlarge->isVisible());
        const ResizeRule rule = read_resize_rule(w);
        EXPECT_EQ(rule.mode, c.mode) << c.page;
        EXPECT_EQ(rule.width_text, c.width);
        EXPECT_EQ(rule.height_text, c.height);
        EXPECT_EQ(rule.no_enlarge, c.no_enlarge);
    }
}

// A run's rule comes back at the next start, page, choice, fields and never-enlarge, and
// the run wrote what the rule says: a fill is exactly the box.
TEST_F(SizeRulesTest, RuleOfARunIsTheNextStartsRule) {
    // The output folder comes from the start settings, so the run needs no folder pick.
    start_window("[cfg]\noutputdir=" + outputs.string() + "\n");
    write_sample_image(sources / "wide.png", 300, 100);
    add_files({sources / "wide.png"});
    TfrmMain& w = *window;
    w.PageControl1->setCurrentIndex(kBoxPage);
    w.rbFill->setChecked(true);
    w.edtWidth_4->setText("50");
    w.edtHeight_4->setText("40");
    w.cbNoEnlarge->setChecked(true);
    QTest::mouseClick(w.btnBatch, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.batch_running(); }, 60000));
    const Image written = decode_file(outputs / "wide.png");
    // Filling the 50 x 40 box from 300 x 100 only shrinks, so never-enlarge does not stop it and
    // the output is exactly 50 x 40.
    EXPECT_EQ((PixelSize{written.width, written.height}), (PixelSize{50, 40}));

    window.reset();
    start_window();
    EXPECT_EQ(window->PageControl1->currentIndex(), kBoxPage);
    EXPECT_TRUE(window->rbFill->isChecked());
    EXPECT_EQ(window->edtWidth_4->text(), "50");
    EXPECT_EQ(window->edtHeight_4->text(), "40");
    EXPECT_TRUE(window->cbNoEnlarge->isChecked());
    EXPECT_EQ(stored_output_dir(), outputs.string());  // the folder's key untouched
}

TEST_F(SizeRulesTest, NewSizeColumnFollowsTheRuleAsItIsTyped) {
    start_window();
    write_sample_image(sources / "landscape.png", 400, 300);
    write_sample_image(sources / "portrait.jpg", 300, 400);
    // A file with text in it, whose header cannot be read as an image.
    std::ofstream(sources / "broken.png") << "not an image";
    add_files({sources / "landscape.png", sources / "portrait.jpg", sources / "broken.png"});
    TfrmMain& w = *window;
    w.PageControl1->setCurrentIndex(kEdgePage);
    QTest::keyClicks(w.edtEdge_5, "20");
    // Sizes reach the list after a delay, so the test waits up to 10 seconds for the portrait row.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !new_size(1).isEmpty(); }, 10000));
    // Long edge 20: 400 x 300 scales by 20/400, giving 20 x 15; the portrait's long side is its
    // height, giving 15 x 20.
    EXPECT_EQ(new_size(0), "400 x 300 → 20 x 15");
    EXPECT_EQ(new_size(1), "300 x 400 → 15 x 20");
    EXPECT_EQ(new_size(2), "");  // a header that cannot be read shows nothing

    // The field now holds 200: 400 x 300 becomes 200 x 150.
    QTest::keyClick(w.edtEdge_5, Qt::Key_0);
    EXPECT_EQ(new_size(0), "400 x 300 → 200 x 150");
    // At 2000 the long edge would grow past 400, so with never-enlarge on the source size is kept
    // and marked with kKeptSizeMark.
    QTest::keyClick(w.edtEdge_5, Qt::Key_0);
    w.cbNoEnlarge->setChecked(true);
    EXPECT_EQ(new_size(0), "400 x 300" + QString::fromUtf8(kKeptSizeMark));
    w.rbShortEdge->setChecked(true);
    w.edtEdge_5->setText("");
    EXPECT_EQ(new_size(0), "400 x 300");  // no rule yet: the source size alone
    // A rule beyond the raster limit is said before the run (never-enlarge keeps the size).
    w.edtEdge_5->setText("99999999");
    EXPECT_EQ(new_size(0), "400 x 300" + QString::fromUtf8(kKeptSizeMark));
    w.cbNoEnlarge->setChecked(false);
    EXPECT_EQ(new_size(0), "400 x 300 → 无法生成（尺寸过大）");
    // The start counts them and asks; No starts nothing.
    w.edtDir->setText(qt_path(outputs));
    // Both readable images exceed the limit; the broken file is not counted. The sink answers No
    // to the question.
    sink.answer_no_next();
    QTest::mouseClick(w.btnBatch, Qt::LeftButton);
    EXPECT_FALSE(w.batch_running());
    EXPECT_EQ(sink.messages,
              (std::vector<RecordedMessage>{
                  {MessageKind::Question, "提示",
                   "有 2 张图片的新尺寸超出像素上限，将会失败。仍然开始吗？"}}));
    // No file was written, so the output folder stays empty.
    EXPECT_TRUE(fs::is_empty(outputs));
}

}  // namespace
}  // namespace pixmerle::ui
