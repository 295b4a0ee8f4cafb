#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <filesystem>
#include <fstream>

#include "ui/list/image_list_model.h"
#include "ui/preview/preview.h"
#include "ui/preview/preview_rect.h"
#include "ui/preview/preview_worker.h"
#include "ui/sample_images.h"
#include "ui/window_fixture.h"

namespace pixmerle::ui {
namespace {

namespace fs = std::filesystem;

struct FilterCase {
    bool jpg, png, bmp, gif;
    const char* filter;
};

TEST_F(WindowTest, AddButtonOffersTheCheckedTypesOrWarnsWhenThereAreNone) {
    start_window();
    const FilterCase cases[] = {
        {true, true, true, true, "图片文件|*.jpg;*.jpeg;*.png;*.bmp;*.gif;"},
        {false, true, false, false, "图片文件|*.png;"},
        {true, false, false, true, "图片文件|*.jpg;*.jpeg;*.gif;"},
        {false, false, true, false, "图片文件|*.bmp;"},
    };
    for (const FilterCase& c : cases) {
        window->cbJPG->setChecked(c.jpg);
        window->cbPNG->setChecked(c.png);
        window->cbBMP->setChecked(c.bmp);
        window->cbGIF->setChecked(c.gif);
        dialogs.file_answers = {std::nullopt};
        QTest::mouseClick(window->btnAdd, Qt::LeftButton);
        ASSERT_FALSE(dialogs.filters.isEmpty());
        // The type boxes' types with every type that has no box, then those alone.
        EXPECT_EQ(
            dialogs.filters.takeLast(),
            QString::fromUtf8(c.filter) +
                "*.webp;*.heic;*.heif;*.avif;*.avifs;*.tif;*.tiff;"
                "|WebP、HEIC、AVIF、TIFF 图片|*.webp;*.heic;*.heif;*.avif;*.avifs;*.tif;*.tiff;");
    }
    EXPECT_TRUE(sink.messages.empty());

    for (QCheckBox* box : {window->cbJPG, window->cbPNG, window->cbBMP, window->cbGIF}) {
        box->setChecked(false);
    }
    QTest::mouseClick(window->btnAdd, Qt::LeftButton);
    EXPECT_TRUE(dialogs.filters.isEmpty());
    EXPECT_EQ(
        sink.messages,
        (std::vector<RecordedMessage>{{MessageKind::Warning, "警告", "请选择包含的图片类型。"}}));
}

TEST_F(WindowTest, EachPickReplacesTheListAndCancelKeepsIt) {
    start_window();
    QTemporaryDir images;
    const fs::path dir = images.path().toStdString();
    std::ofstream(dir / "a.png", std::ios::binary) << std::string(1536, 'x');
    std::ofstream(dir / "PHOTO.JPG", std::ios::binary) << std::string(100, 'x');
    std::ofstream(dir / "empty.gif", std::ios::binary);
    std::ofstream(dir / "b.bmp", std::ios::binary) << "x";

    dialogs.file_answers = {QStringList{qt_path(dir / "a.png"), qt_path(dir / "PHOTO.JPG"),
                                        qt_path(dir / "empty.gif")}};
    QTest::mouseClick(window->btnAdd, Qt::LeftButton);
    ImageListModel& list = *window->imageList;
    ASSERT_EQ(list.count(), 3);
    const auto row_texts = [&](int row) {
        QStringList texts;
        // The classic four; the new size comes from a probe of its own (size_rules_test).
        for (int column = 0; column <= ImageListModel::StatusColumn; ++column) {
            texts << list.index(row, column).data().toString();
        }
        return texts;
    };
    EXPECT_EQ(row_texts(0), QStringList({qt_path(dir / "a.png"), "png", "1.5", "未完成"}));
    EXPECT_EQ(row_texts(1), QStringList({qt_path(dir / "PHOTO.JPG"), "JPG", "0.1", "未完成"}));
    EXPECT_EQ(row_texts(2), QStringList({qt_path(dir / "empty.gif"), "gif", "0.0", "未完成"}));

    list.set_status(0, QString::fromUtf8(kStatusDone));
    dialogs.file_answers = {std::nullopt};
    QTest::mouseClick(window->btnAdd, Qt::LeftButton);
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(row_texts(0).last(), "已完成");

    dialogs.file_answers = {QStringList{qt_path(dir / "b.bmp"), qt_path(dir / "a.png")}};
    QTest::mouseClick(window->btnAdd, Qt::LeftButton);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(row_texts(0), QStringList({qt_path(dir / "b.bmp"), "bmp", "0.0", "未完成"}));
    EXPECT_EQ(row_texts(1).last(), "未完成");
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(WindowTest, ListIsAReadOnlyGridWithWholeRowSelection) {
    start_window();
    const QTableView& view = *window->ListView1;
    EXPECT_TRUE(view.showGrid());
    EXPECT_EQ(view.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(view.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(view.columnWidth(0), 250);
    EXPECT_EQ(view.columnWidth(1), 50);  // a list column's default width
    EXPECT_EQ(view.columnWidth(2), 70);
    EXPECT_EQ(view.columnWidth(3), 70);
    const QStringList headers = {"所在位置", "类型", "大小(KB)", "状态"};
    for (int column = 0; column < 4; ++column) {
        EXPECT_EQ(view.model()->headerData(column, Qt::Horizontal).toString(), headers[column]);
    }
}

class PreviewTest : public WindowTest {
  protected:
    void SetUp() override {
        start_window();
        dir = images.path().toStdString();
    }
    void add_files(const QStringList& paths) {
        dialogs.file_answers = {paths};
        QTest::mouseClick(window->btnAdd, Qt::LeftButton);
    }
    void click_row(int row) {
        QTableView& view = *window->ListView1;
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                          view.visualRect(view.model()->index(row, 0)).center());
    }
    QImage preview() const { return window->Image1->pixmap().toImage(); }
    // The preview once `act` has asked for one and it has been drawn (off the window's
    // thread, so only after the event loop has run).
    template <typename Act>
    QImage preview_after(Act act) {
        QSignalSpy shown(window.get(), &TfrmMain::previewShown);
        act();
        EXPECT_TRUE(shown.wait());
        return preview();
    }
    QImage preview_of_row(int row) {
        return preview_after([&] { click_row(row); });
    }

    QTemporaryDir images;
    fs::path dir;
};

TEST_F(PreviewTest, ClickedRowIsDrawnScaledAndCentredOverWhite) {
    write_sample_image(dir / "wide.png", 1000, 500);
    write_sample_image(dir / "TALL.JPG", 500, 1000, QColor(20, 160, 60));
    add_files({qt_path(dir / "wide.png"), qt_path(dir / "TALL.JPG")});

    QImage shown = preview_of_row(0);
    ASSERT_EQ(shown.size(), QSize(394, 453));
    // Rectangle (0,128)-(394,325): white above and below, the picture inside.
    EXPECT_EQ(shown.pixelColor(197, 126), QColor(Qt::white));
    EXPECT_EQ(shown.pixelColor(197, 327), QColor(Qt::white));
    EXPECT_EQ(shown.pixelColor(1, 130), QColor(200, 30, 40));
    EXPECT_EQ(shown.pixelColor(392, 323), QColor(200, 30, 40));

    shown = preview_of_row(1);  // upper-case type text previews like "jpg"
    // Rectangle (98,29)-(295,423).
    EXPECT_EQ(shown.pixelColor(96, 200), QColor(Qt::white));
    EXPECT_EQ(shown.pixelColor(297, 200), QColor(Qt::white));
    const QColor inside = shown.pixelColor(197, 200);
    EXPECT_NEAR(inside.green(), 160, 6);
    EXPECT_NEAR(inside.red(), 20, 6);
    EXPECT_TRUE(sink.messages.empty());
}

// The click only asks for the preview: the row's file is read and redrawn on another
// thread, and until its preview comes the surface is blank.
TEST_F(PreviewTest, ClickReturnsBeforeThePreviewIsDrawn) {
    write_sample_image(dir / "red.png", 100, 100);
    write_sample_image(dir / "green.png", 100, 100, QColor(20, 160, 60));
    add_files({qt_path(dir / "red.png"), qt_path(dir / "green.png")});
    ASSERT_EQ(preview_of_row(0).pixelColor(197, 226), QColor(200, 30, 40));

    QSignalSpy shown(window.get(), &TfrmMain::previewShown);
    click_row(1);
    EXPECT_EQ(shown.count(), 0);
    EXPECT_EQ(preview(), blank_preview(QSize(394, 453)));
    ASSERT_TRUE(shown.wait());
    EXPECT_EQ(preview().pixelColor(197, 226), QColor(20, 160, 60));
}

// Requests made before the event loop runs again: only the last one's preview is drawn;
// nor is one overtaken by a move to a row without a type or by the row's removal.
TEST_F(PreviewTest, OnlyTheNewestRequestIsDrawn) {
    const QColor colours[] = {QColor(200, 30, 40), QColor(20, 160, 60), QColor(30, 40, 200)};
    QStringList paths;
    for (int i = 0; i < 3; ++i) {
        const fs::path file = dir / ("photo" + std::to_string(i) + ".png");
        write_sample_image(file, 400, 300, colours[i]);
        paths << qt_path(file);
    }
    std::ofstream(dir / "no_type", std::ios::binary) << "x";
    add_files(paths << qt_path(dir / "no_type"));
    QSignalSpy shown(window.get(), &TfrmMain::previewShown);
    click_row(0);
    click_row(2);
    click_row(1);
    ASSERT_TRUE(shown.wait());
    EXPECT_EQ(preview().pixelColor(197, 226), colours[1]);

    // Row 1 asked for, then a row without a type made current: row 1's preview comes but
    // is not drawn.
    QSignalSpy rendered(&window->previews(), &PreviewWorker::rendered);
    click_row(1);
    click_row(3);
    ASSERT_TRUE(rendered.wait());
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(preview(), blank_preview(QSize(394, 453)));

    // Row 1 asked for, then removed: row 0's preview, asked for later, is the next drawn.
    click_row(1);
    window->remove_selected_rows();
    click_row(0);
    ASSERT_TRUE(shown.wait());
    EXPECT_EQ(shown.count(), 2);
    EXPECT_EQ(preview().pixelColor(197, 226), colours[0]);
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(PreviewTest, ClickBelowTheRowsChangesNothing) {
    write_sample_image(dir / "a.png", 10, 10);
    add_files({qt_path(dir / "a.png")});
    QTest::mouseClick(window->ListView1->viewport(), Qt::LeftButton, {}, QPoint(100, 400));
    EXPECT_TRUE(window->Image1->pixmap().isNull());
    EXPECT_TRUE(sink.messages.empty());
}

// Each error is shown once its preview has been tried, naming the file; the surface stays
// blank.
TEST_F(PreviewTest, UnreadableFileShowsTheErrorAndLeavesTheClearedSurface) {
    write_sample_image(dir / "a.png", 100, 100);
    std::ofstream(dir / "broken.png", std::ios::binary) << "not a png at all";
    add_files({qt_path(dir / "a.png"), qt_path(dir / "broken.png"), qt_path(dir / "gone.bmp")});
    ASSERT_NE(preview_of_row(0).pixelColor(197, 226), QColor(Qt::white));

    const std::string prefix = "图片显示错误: ";
    const struct {
        int row;
        std::string text;
    } cases[] = {
        {1, prefix + "Cannot decode image \"" + (dir / "broken.png").string() + "\". "},
        {2, prefix + "Cannot open file \"" + (dir / "gone.bmp").string() + "\". "},
    };
    for (const auto& c : cases) {
        sink.messages.clear();
        click_row(c.row);
        QTRY_COMPARE(sink.messages.size(), 1u);
        const RecordedMessage& message = sink.messages.front();
        EXPECT_EQ(message.kind, MessageKind::Error);
        EXPECT_EQ(message.text.substr(0, c.text.size()), c.text);
        EXPECT_GT(message.text.size(), c.text.size());  // the reason follows
        EXPECT_EQ(preview(), blank_preview(QSize(394, 453)));
    }
}

// An empty or unknown type is drawn blank and its file never opened: here there is none,
// and a PNG under another type is not read by its content.
TEST_F(PreviewTest, UnknownTypeStaysBlankWithoutOpeningTheFile) {
    write_sample_image(dir / "picture.png", 100, 100);
    fs::copy_file(dir / "picture.png", dir / "picture.psd");
    add_files({qt_path(dir / "missing.xyz"), qt_path(dir / "picture.psd")});
    for (int row : {0, 1}) {
        window->Image1->clear();
        EXPECT_EQ(preview_of_row(row), blank_preview(QSize(394, 453))) << row;
    }
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(PreviewTest, ArrowKeysPreviewTheRowLikeAClick) {
    write_sample_image(dir / "red.png", 100, 100);
    write_sample_image(dir / "green.png", 100, 100, QColor(20, 160, 60));
    add_files({qt_path(dir / "red.png"), qt_path(dir / "green.png")});
    EXPECT_EQ(preview_of_row(0).pixelColor(197, 226), QColor(200, 30, 40));
    const auto key = [&](Qt::Key pressed) {
        return preview_after([&] { QTest::keyClick(window->ListView1, pressed); });
    };
    EXPECT_EQ(key(Qt::Key_Down).pixelColor(197, 226), QColor(20, 160, 60));
    EXPECT_EQ(key(Qt::Key_Up).pixelColor(197, 226), QColor(200, 30, 40));
    EXPECT_TRUE(sink.messages.empty());
}

// The window closed and destroyed while a preview is being drawn: it waits for that one
// and nothing is delivered to the destroyed window.
TEST_F(PreviewTest, ClosingWhileAPreviewIsDrawnIsSafe) {
    write_sample_image(dir / "large.jpg", 2000, 1500);
    add_files({qt_path(dir / "large.jpg")});
    click_row(0);
    window->close();
    window.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(PreviewTest, PreviewRefitsWhenTheWindowIsResizedAndClearsWhenTheListIsReplaced) {
    write_sample_image(dir / "square.png", 100, 100);
    add_files({qt_path(dir / "square.png")});
    ASSERT_EQ(preview_of_row(0).size(), QSize(394, 453));
    // Taller by 200: the preview becomes 394 x 653 and the square moves to its new centre.
    window->resize(window->width(), window->height() + 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview().size() == QSize(394, 653); }));
    const QImage refit = preview();
    const QRect drawn = preview_rect(QSize(100, 100), QSize(394, 653));
    EXPECT_EQ(refit.pixelColor(drawn.center()), QColor(200, 30, 40));
    EXPECT_EQ(refit.pixelColor(drawn.center().x(), drawn.top() - 2), QColor(Qt::white));
    EXPECT_EQ(refit.pixelColor(drawn.center().x(), drawn.bottom() + 2), QColor(Qt::white));

    add_files({qt_path(dir / "square.png")});
    EXPECT_TRUE(window->Image1->pixmap().isNull());
    window->resize(window->width(), window->height() + 100);
    QTest::qWait(20);
    EXPECT_TRUE(window->Image1->pixmap().isNull());  // nothing comes back on a refit
}

}  // namespace
}  // namespace pixmerle::ui
