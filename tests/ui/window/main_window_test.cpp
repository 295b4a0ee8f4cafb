/*
 * Tests of the main window's fixed layout, looks and start behaviour. They check control places
 * and captions against a table, the minimum size, the fonts, how a resize shares space, and the
 * shown and destroying signals. They also check how config.ini stores and brings back the output
 * folder, the splitter, the window's place and the output format, where the add dialogs open, and
 * the error box when the settings cannot be written. Most tests start the window through
 * WindowTest's start_window, sometimes with a settings text, and read back the fixture's fake
 * dialogs, message sink and settings readers.
 */
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "common/version_text.h"
#include "ui/window/click_label.h"
#include "ui/window_fixture.h"

namespace pixmerle::ui {
namespace {

namespace fs = std::filesystem;

// Tries button, then label, then line edit; any other widget gives empty text, which is why panels
// have an empty caption in the table.
QString caption_of(const QWidget* widget) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text();
    return QString();
}

// One expected control: its pointer, object name, parent's object name, geometry in parent
// coordinates and caption.
struct Placement {
    QWidget* widget;
    const char* name;
    const char* parent;
    QRect geometry;
    QString caption;
};

TEST_F(WindowTest, ControlsSitWhereTheLayoutPutsThemWithTheirCaptions) {
    start_window();
    TfrmMain& w = *window;
    // The window splits into a left panel 281 wide and a right one 878 wide (together 1159), above
    // a strip 31 high (632 + 31 = 663). The right side is the splitter, 457 high, over the pages,
    // 175 high.
    const std::vector<Placement> table = {
        {w.Panel1, "Panel1", "frmMain", {0, 0, 281, 632}, ""},
        {w.Panel2, "Panel2", "frmMain", {0, 632, 1159, 31}, ""},
        {w.Panel3, "Panel3", "frmMain", {281, 0, 878, 632}, ""},
        {w.Panel4, "Panel4", "Panel3", {0, 457, 878, 175}, ""},
        {w.splListPreview, "splListPreview", "Panel3", {0, 0, 878, 457}, ""},
        {w.Panel5, "Panel5", "splListPreview", {480, 0, 398, 457}, ""},
        {w.Panel6, "Panel6", "splListPreview", {0, 0, 480, 457}, ""},
        {w.btnAdd, "btnAdd", "Panel1", {10, 5, 265, 41}, "添加图片"},
        {w.cbJPG, "cbJPG", "Panel1", {12, 60, 191, 17}, "包含 JPG\\JPEG 图片"},
        {w.cbPNG, "cbPNG", "Panel1", {12, 83, 191, 17}, "包含 PNG 图片"},
        {w.cbBMP, "cbBMP", "Panel1", {12, 106, 191, 17}, "包含 BMP 图片"},
        {w.cbGIF, "cbGIF", "Panel1", {12, 129, 191, 17}, "包含 GIF 图片"},
        {w.Label8, "Label8", "Panel1", {12, 457, 169, 19}, "注：如有同名文件将忽略保存"},
        {w.edtDir, "edtDir", "Panel1", {10, 512, 236, 27}, ""},
        {w.edtDirLabel, "edtDirLabel", "Panel1", {10, 490, 236, 19}, "修改后的图片保存位置"},
        {w.btnDir, "btnDir", "Panel1", {248, 511, 27, 29}, ""},
        {w.btnBatch, "btnBatch", "Panel1", {10, 552, 265, 41}, "开始批量修改"},
        {w.Image3, "Image3", "Panel2", {124, 9, 16, 16}, ""},
        {w.Label6, "Label6", "Panel2", {143, 5, 32, 21}, "官网"},
        {w.Label7, "Label7", "Panel2", {237, 6, 100, 21}, "软件版本：V"},
        {w.lbUpdateTip, "lbUpdateTip", "pnlUpdate", {8, 7, 87, 19}, "正在下载更新..."},
        {w.ProgressBar1, "ProgressBar1", "pnlUpdate", {101, 4, 318, 24}, ""},
        {w.PageControl1, "PageControl1", "Panel4", {0, 0, 878, 175}, ""},
        {w.Image1, "Image1", "Panel5", {2, 2, 394, 453}, ""},
        {w.ListView1, "ListView1", "Panel6", {0, 0, 480, 457}, ""},
        {w.edtWidth_1, "edtWidth_1", "TabSheet1", {72, 20, 121, 27}, ""},
        {w.edtHeight_1, "edtHeight_1", "TabSheet1", {72, 57, 121, 27}, ""},
        {w.cb_1, "cb_1", "TabSheet1", {29, 92, 308, 17}, "高度和宽度强制约束百分比相等"},
        {w.edtWidth_2, "edtWidth_2", "TabSheet2", {60, 16, 121, 27}, ""},
        {w.edtHeight_2, "edtHeight_2", "TabSheet2", {60, 54, 121, 27}, ""},
        {w.Label1, "Label1", "TabSheet2", {187, 20, 26, 19}, "像素"},
        {w.Label2, "Label2", "TabSheet2", {187, 55, 26, 19}, "像素"},
        {w.RadioButton4, "RadioButton4", "TabSheet3", {32, 24, 49, 17}, "宽度"},
        {w.RadioButton5, "RadioButton5", "TabSheet3", {32, 59, 49, 17}, "高度"},
        {w.edtWidth_3, "edtWidth_3", "TabSheet3", {87, 21, 82, 27}, ""},
        {w.edtHeight_3, "edtHeight_3", "TabSheet3", {87, 54, 82, 27}, ""},
        {w.Label3, "Label3", "TabSheet3", {175, 24, 195, 19}, "像素，保持原图宽度高度比例不变"},
        {w.Label4, "Label4", "TabSheet3", {175, 56, 195, 19}, "像素，保持原图宽度高度比例不变"},
    };
    for (const Placement& row : table) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.widget, nullptr);
        EXPECT_EQ(row.widget->objectName(), QString::fromLatin1(row.name));
        // findChild by name must return this same widget, so no widget found earlier shares the
        // name.
        EXPECT_EQ(w.findChild<QWidget*>(QString::fromLatin1(row.name)), row.widget);
        EXPECT_EQ(row.widget->parentWidget()->objectName(), QString::fromLatin1(row.parent));
        EXPECT_EQ(row.widget->geometry(), row.geometry);
        EXPECT_EQ(caption_of(row.widget), row.caption);
    }

    // Captions of the edits on their left, ending 3 pixels before the field.
    const std::vector<std::pair<QLabel*, QString>> side_captions = {{w.edtWidth_1Label, "宽度 % "},
                                                                    {w.edtHeight_1Label, "高度 % "},
                                                                    {w.edtWidth_2Label, "宽度"},
                                                                    {w.edtHeight_2Label, "高度"}};
    for (const auto& [label, text] : side_captions) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(label->text(), text);
        EXPECT_EQ(label->height(), 19);
        // QRect::right() is left + width - 1, so this difference counts the empty pixels between
        // label and field. With edtWidth_1 at x 72, the label must end at x 68.
        EXPECT_EQ(label->buddy()->geometry().left() - label->geometry().right() - 1, 3);
    }

    EXPECT_EQ(w.windowTitle(), "Pixmerle");
    EXPECT_EQ(w.size(), QSize(1159, 663));
    // The classic three pages first; the box and edge pages follow (size_rules_test).
    EXPECT_EQ(w.PageControl1->count(), 5);
    EXPECT_EQ(w.PageControl1->tabText(0), "    按百分比修改    ");
    EXPECT_EQ(w.PageControl1->tabText(1), "    按像素修改    ");
    EXPECT_EQ(w.PageControl1->tabText(2), "    按宽或高的像素修改    ");
    // The download strip is hidden until a download runs, then docks on the right.
    EXPECT_FALSE(w.pnlUpdate->isVisible());
    w.pnlUpdate->show();
    // 733 + 426 = 1159, so the strip is flush with the window's right edge. The wait allows for
    // the layout being applied after show.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.pnlUpdate->geometry() == QRect(733, 0, 426, 31); }))
        << w.pnlUpdate->geometry().x();
    EXPECT_TRUE(w.edtDir->isReadOnly());
    for (QCheckBox* box : {w.cbJPG, w.cbPNG, w.cbBMP, w.cbGIF}) EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(w.RadioButton4->isChecked());
    EXPECT_FALSE(w.RadioButton5->isChecked());
    EXPECT_FALSE(w.cb_1->isChecked());
    // The hand is set on the tab widget itself; the two checks below tell the tab strip apart from
    // a page's controls.
    for (QWidget* hand : std::vector<QWidget*>{w.btnAdd, w.btnBatch, w.Label6, w.PageControl1}) {
        EXPECT_EQ(hand->cursor().shape(), Qt::PointingHandCursor)
            << hand->objectName().toStdString();
    }
    // Only the tab strip of the resize pages shows the hand, not the pages' own controls.
    EXPECT_EQ(w.PageControl1->tabBar()->cursor().shape(), Qt::PointingHandCursor);
    for (QWidget* plain :
         std::vector<QWidget*>{w.cb_1, w.RadioButton4, w.Label3, w.PageControl1->currentWidget()}) {
        EXPECT_EQ(plain->cursor().shape(), Qt::ArrowCursor) << plain->objectName().toStdString();
    }
    EXPECT_EQ(w.edtWidth_1->cursor().shape(), Qt::IBeamCursor);
    EXPECT_EQ(w.Label8->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(w.Panel1->palette().color(QPalette::Window), QColor(0xFA, 0xFA, 0xFA));
    EXPECT_EQ(w.Panel2->palette().color(QPalette::Window), QColor(0xF6, 0xF6, 0xF6));
    EXPECT_EQ(w.palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_FALSE(w.btnAdd->icon().isNull());
    EXPECT_FALSE(w.btnBatch->icon().isNull());
    EXPECT_FALSE(w.btnDir->icon().isNull());
    // Image3 is 16 x 16; the sum is of its centre pixel and one pixel near its left edge.
    ASSERT_FALSE(w.Image3->pixmap().isNull());
    // The glyph is drawn, not an empty transparent square.
    EXPECT_NE(w.Image3->pixmap().toImage().pixelColor(8, 8).alpha() +
                  w.Image3->pixmap().toImage().pixelColor(1, 8).alpha(),
              0);
}

TEST_F(WindowTest, MinimumSizeKeepsEveryControlInView) {
    start_window();
    // 800 x 500 is below the minimum, and the checks below expect the window to stay at least its
    // minimum size.
    window->resize(800, 500);  // what once hid the output field and the start button
    QTest::qWait(0);
    EXPECT_GE(window->width(), window->minimumWidth());
    EXPECT_GE(window->height(), window->minimumHeight());
    // The minimum height is less than the start height, so the window can still be made smaller.
    EXPECT_LT(window->minimumHeight(), 663);
    TfrmMain& w = *window;
    for (QWidget* control : std::initializer_list<QWidget*>{
             w.btnAdd, w.cbGIF, w.Label8, w.edtDir, w.btnDir, w.btnBatch, w.Label7, w.PageControl1,
             w.edtWidth_1, w.cb_1, w.ListView1, w.Image1}) {
        // The control's top-left mapped into window coordinates, with its own size, must lie
        // wholly inside the window.
        const QRect in_window(control->mapTo(window.get(), QPoint(0, 0)), control->size());
        EXPECT_TRUE(window->rect().contains(in_window)) << control->objectName().toStdString();
        EXPECT_TRUE(control->isVisible()) << control->objectName().toStdString();
    }
    // The list keeps room for its columns.
    EXPECT_GE(w.ListView1->width(), 200);
}

TEST_F(WindowTest, FontIsTheDesignFaceWithAChineseFallbackAt13Pixels) {
    start_window();
    EXPECT_EQ(window->font().families().value(0), "微软雅黑");
    EXPECT_EQ(window->font().pixelSize(), 13);
    EXPECT_EQ(window->btnAdd->font().pixelSize(), 16);
    EXPECT_EQ(window->btnBatch->font().pixelSize(), 16);
    EXPECT_EQ(window->Label6->font().pixelSize(), 16);
    EXPECT_EQ(window->Label7->font().pixelSize(), 16);
    // Every Chinese caption must be drawable with the resolved face, or it shows as boxes.
    const QFontMetrics metrics(window->cb_1->font());
    // QFontMetrics::inFont tells whether the resolved font has a glyph for each character of these
    // captions.
    for (const QChar character :
         QStringLiteral("添加图片开始批量修改高度和宽度强制约束百分比相等")) {
        EXPECT_TRUE(metrics.inFont(character)) << QString(character).toStdString();
    }
}

TEST_F(WindowTest, ResizingKeepsTheFixedSidesAndGivesTheRestToListAndPreview) {
    start_window();
    window->pnlUpdate->show();
    window->resize(1400, 800);
    // The layout may settle after the resize call, so the test waits for the bottom strip to reach
    // full width.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Panel2->width() == 1400; }));
    // At 1400 x 800, the left panel keeps 281 and the bottom strip keeps 31, so the panel is 769
    // high. The right side is 1400 - 281 = 1119 wide, and the pages keep 175 high at y 769 - 175 =
    // 594.
    EXPECT_EQ(window->Panel1->geometry(), QRect(0, 0, 281, 769));
    EXPECT_EQ(window->Panel2->geometry(), QRect(0, 769, 1400, 31));
    EXPECT_EQ(window->Panel4->geometry(), QRect(0, 594, 1119, 175));
    // The preview keeps 398 and the list gets 1119 - 398 = 721. Image1 sits 2 pixels inside the
    // preview: 398 - 4 = 394 wide and 594 - 4 = 590 high.
    EXPECT_EQ(window->Panel5->geometry(), QRect(721, 0, 398, 594));
    EXPECT_EQ(window->Panel6->geometry(), QRect(0, 0, 721, 594));
    EXPECT_EQ(window->Image1->geometry(), QRect(2, 2, 394, 590));
    // 1399 is the last pixel column of a 1400-wide window.
    EXPECT_EQ(window->pnlUpdate->geometry().right(), 1399);
}

TEST_F(WindowTest, ShowingFocusesTheOutputFieldOnTheFirstPageAndSetsTheVersionLabel) {
    start_window();
    // Test programs carry no version record, so the label ends right after the "V".
    ASSERT_EQ(GetMajorVersion(), "");
    EXPECT_EQ(window->Label7->text(), "软件版本：V");
    EXPECT_EQ(window->PageControl1->currentIndex(), 0);
    EXPECT_EQ(window->focusWidget(), window->edtDir);
}

TEST_F(WindowTest, ShowingEmitsFormShownOnceAndDestroyingEmitsFormDestroying) {
    ASSERT_TRUE(program_dir.isValid());
    dm.DataModuleCreate(dir_path() / "pixmerle");
    // Built by hand rather than with start_window, so the signals are connected before the first
    // show.
    auto* frame = new TfrmMain({dm, dialogs, "", [](const std::string&) {}});
    int shown = 0;
    int destroying = 0;
    QObject::connect(frame, &TfrmMain::formShown, [&] { ++shown; });
    QObject::connect(frame, &TfrmMain::formDestroying, [&] {
        ++destroying;
        // formDestroying comes while the window's children still exist.
        EXPECT_NE(frame->btnBatch, nullptr);
    });
    frame->show();
    // Hiding and showing again must not send formShown a second time.
    frame->hide();
    frame->show();
    EXPECT_EQ(shown, 1);
    delete frame;
    EXPECT_EQ(destroying, 1);
}

struct RememberedFolderCase {
    const char* label;
    std::string created;   // folder made under the base, none when empty
    std::string stored;    // stored as <base>/<stored>
    std::string expected;  // the field shows <base>/<expected>, or nothing when empty
};

class RememberedFolder : public WindowTest,
                         public ::testing::WithParamInterface<RememberedFolderCase> {};

// The existence test takes the stored text as it is; the field shows it trimmed.
TEST_P(RememberedFolder, ShowsTheStoredFolderTrimmedOnlyWhenItExistsAsStored) {
    const RememberedFolderCase& c = GetParam();
    QTemporaryDir outputs;
    const std::string base = outputs.path().toStdString() + "/";
    // u8path takes the UTF-8 bytes, so the Chinese names become the right file names.
    if (!c.created.empty()) fs::create_directories(fs::u8path(base + c.created));
    const std::string stored = base + c.stored;
    start_window("[cfg]\noutputdir=" + stored + "\n");
    // The data module keeps the stored text exactly, trailing blanks included.
    EXPECT_EQ(dm.OutputDir, stored);
    EXPECT_EQ(window->edtDir->text().toStdString(), c.expected.empty() ? "" : base + c.expected);
    // Showing never writes the settings.
    EXPECT_EQ(stored_output_dir(), stored);
}

// "blanks_in_the_name" exists with its blanks, so it is shown trimmed. "blanks_not_in_the_name"
// stores blanks the real folder lacks, so the stored text names no folder and the field stays
// empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, RememberedFolder,
    ::testing::Values(RememberedFolderCase{"plain", "out", "out", "out"},
                      RememberedFolderCase{"chinese", "输出 图片", "输出 图片", "输出 图片"},
                      RememberedFolderCase{"blanks_in_the_name", "out  ", "out  ", "out"},
                      RememberedFolderCase{"blanks_not_in_the_name", "out", "out  ", ""},
                      RememberedFolderCase{"deleted", "", "gone", ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(WindowTest, WithoutSettingsFileTheFieldStartsEmptyAndNothingIsWritten) {
    start_window();
    EXPECT_EQ(window->edtDir->text(), "");
    // Starting without changing anything writes no settings file.
    EXPECT_FALSE(fs::exists(config_file()));
}

TEST_F(WindowTest, ChosenFolderIsShownTrimmedStoredAndRememberedByTheNextStart) {
    start_window();
    QTemporaryDir outputs;
    const fs::path first = fs::path(outputs.path().toStdString()) / fs::u8path("第一");
    const fs::path second = fs::path(outputs.path().toStdString()) / fs::u8path("第二 输出");
    fs::create_directories(first);
    fs::create_directories(second);
    // The chooser answers carry leading and trailing blanks and a tab, which the field and the
    // stored value both drop.
    dialogs.folder_answers = {QString::fromStdString(" " + first.string() + "  "),
                              QString::fromStdString("\t" + second.string() + " ")};

    QTest::mouseClick(window->btnDir, Qt::LeftButton);
    EXPECT_EQ(window->edtDir->text().toStdString(), first.string());
    EXPECT_EQ(stored_output_dir(), first.string());
    QTest::mouseClick(window->btnDir, Qt::LeftButton);
    EXPECT_EQ(window->edtDir->text().toStdString(), second.string());
    EXPECT_EQ(stored_output_dir(), second.string());
    EXPECT_EQ(dialogs.folder_titles, QStringList({"输出到", "输出到"}));
    // Each chooser opened at the folder shown then.
    EXPECT_EQ(dialogs.starts, QStringList({"", QString::fromStdString(first.string())}));
    EXPECT_TRUE(sink.messages.empty());

    window.reset();
    start_window();
    EXPECT_EQ(window->edtDir->text().toStdString(), second.string());
}

// The splitter moves the border between the list and the preview; closing remembers it
// with the window's size and place, and the next start takes them back (a place no screen
// shows is ignored, the window then centred).
TEST_F(WindowTest, SplitterAndWindowPlaceAreRememberedOnClose) {
    // The stored place at -20000 is on no screen, so the whole stored rectangle is ignored: size
    // 1159 x 663 rather than 1300 x 700.
    start_window("[cfg]\nwindowrect=-20000,-20000,1300,700\n");
    EXPECT_EQ(window->size(), QSize(1159, 663));
    window->resize(1300, 760);
    // At width 1300 the right side is 1300 - 281 = 1019 = 400 + 619.
    window->splListPreview->setSizes({400, 619});
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Panel5->width() == 619; }));
    const QPoint place = window->pos();
    window->close();
    // The preview width and the window's x, y, width and height are written on close.
    EXPECT_EQ(dm.setting("previewwidth"), "619");
    EXPECT_EQ(dm.setting("windowrect"),
              QStringLiteral("%1,%2,1300,760").arg(place.x()).arg(place.y()).toStdString());

    window.reset();
    start_window();
    EXPECT_EQ(window->size(), QSize(1300, 760));
    EXPECT_EQ(window->pos(), place);
    EXPECT_EQ(window->Panel5->width(), 619);
    // The list takes what a resize changes; the preview keeps the width the user gave it.
    window->resize(1400, 760);
    // The extra 100 pixels go to the list: 400 + 100 = 500.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Panel6->width() == 500; }))
        << window->Panel6->width();
    EXPECT_EQ(window->Panel5->width(), 619);
}

TEST_F(WindowTest, OutputFormatChoiceIsRememberedBesideTheOtherLines) {
    // The settings file holds a comment line and a second section, which the write below must
    // keep.
    start_window("; mine\n[cfg]\noutputdir=/nowhere\n[other]\nx=1\n");
    EXPECT_EQ(window->cmbFormat->currentText(), "原格式");
    // Each item's text and the extension config.ini stores for it.
    QStringList items;
    for (int i = 0; i < window->cmbFormat->count(); ++i)
        items << window->cmbFormat->itemText(i) + '=' + window->cmbFormat->itemData(i).toString();
    // Each entry is text=data; "原格式" stores an empty extension.
    EXPECT_EQ(items, QStringList({"原格式=", "JPG=jpg", "PNG=png", "BMP=bmp", "GIF=gif",
                                  "WebP=webp", "HEIC=heic", "AVIF=avif", "TIFF=tif"}));
    window->cmbFormat->setCurrentIndex(window->cmbFormat->findText("HEIC"));
    // activated is what a user's pick emits and setCurrentIndex does not, so it is emitted by
    // hand.
    emit window->cmbFormat->activated(window->cmbFormat->currentIndex());
    EXPECT_EQ(read_ini_value(config_file(), kConfigSection, "format"), "heic");
    // The other section's line and the output folder line survive the rewrite.
    EXPECT_EQ(read_ini_value(config_file(), "other", "x"), "1");
    EXPECT_EQ(read_ini_value(config_file(), kConfigSection, kOutputDirKey), "/nowhere");

    window.reset();
    start_window();
    EXPECT_EQ(window->cmbFormat->currentText(), "HEIC");
    window.reset();
    start_window("[cfg]\noutputformat=jxl\n");  // a value no item has: keep the format
    EXPECT_EQ(window->cmbFormat->currentText(), "原格式");
    // An unknown stored format gives no message box either.
    EXPECT_TRUE(sink.messages.empty());
}

// The open dialogs start in the folder of the last pick (a file's folder, a folder's
// parent), the first where the dialog itself chooses.
TEST_F(WindowTest, AddDialogsStartWhereTheLastPickWas) {
    start_window();
    const QString photos = QString::fromStdString((dir_path() / "photos").string());
    // Each dialog's first answer is a pick; its second is a cancel. A file pick starts the next
    // dialog at the file's folder, and a folder pick at the folder's parent.
    dialogs.file_answers = {QStringList{photos + "/a.png"}, std::nullopt};
    dialogs.folder_answers = {photos + "/trip", std::nullopt};
    QTest::mouseClick(window->btnAdd, Qt::LeftButton);
    QTest::mouseClick(window->btnAddFolder, Qt::LeftButton);
    QTest::mouseClick(window->btnAdd, Qt::LeftButton);
    QTest::mouseClick(window->btnAddFolder, Qt::LeftButton);
    // The order is Add, Add folder, Add, Add folder. The first opens at "" (the dialog's own
    // choice); the other three open at photos, since cancelled picks do not move the start.
    EXPECT_EQ(dialogs.starts, QStringList({"", photos, photos, photos}));
}

TEST_F(WindowTest, CancelledFolderChoiceChangesNothing) {
    QTemporaryDir outputs;
    const std::string settings = "[cfg]\noutputdir=" + outputs.path().toStdString() + "\n";
    start_window(settings);
    // nullopt stands for the user cancelling the chooser.
    dialogs.folder_answers = {std::nullopt};
    QTest::mouseClick(window->btnDir, Qt::LeftButton);
    EXPECT_EQ(window->edtDir->text(), outputs.path());
    std::ifstream in(config_file(), std::ios::binary);
    // The settings file is compared byte for byte with what was written before the start.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), settings);
}

TEST_F(WindowTest, UnwritableSettingsFileIsReportedInAnErrorBox) {
    start_window();
    // A folder at the settings file's path makes writing the file fail.
    fs::create_directory(config_file());  // a folder where the file should go
    dialogs.folder_answers = {program_dir.path()};
    QTest::mouseClick(window->btnDir, Qt::LeftButton);
    // The field still shows the chosen folder even though storing it failed.
    EXPECT_EQ(window->edtDir->text(), program_dir.path());
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].kind, MessageKind::Error);
    // rfind with position 0 returns 0 only when the text begins with "错误：".
    EXPECT_EQ(sink.messages[0].text.rfind("错误：", 0), 0u) << sink.messages[0].text;
}

TEST_F(WindowTest, WebLabelOpensTheProductPage) {
    start_window();
    // opened_urls records the address the window asked to open, instead of opening it.
    QTest::mouseClick(window->Label6, Qt::LeftButton);
    EXPECT_EQ(opened_urls, std::vector<std::string>{"https://pixmerle.example.org/"});
}

}  // namespace
}  // namespace pixmerle::ui
