// Editing the list beyond the add button: drops, Delete and the context menu, files given
// to the window, tooltips and the columns' fit.
#include <QAction>
#include <QCheckBox>
#include <QDropEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QUrl>
#include <filesystem>
#include <fstream>

#include "ui/list/dropped_files.h"
#include "ui/list/image_list_model.h"
#include "ui/sample_images.h"
#include "ui/window_fixture.h"

namespace pixmerle::ui {
namespace {

namespace fs = std::filesystem;

class ListEditingTest : public WindowTest {
  protected:
    void SetUp() override {
        start_window();
        root = fs::path(folder.path().toStdString());
    }
    // An empty file at `relative` under the test folder; its full path.
    QString touch(const std::string& relative) {
        const fs::path file = root / relative;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << "x";
        return qt_path(file);
    }
    QStringList rows() const {
        QStringList paths;
        for (int row = 0; row < window->imageList->count(); ++row) {
            paths << window->imageList->entry(row).path;
        }
        return paths;
    }
    // Drags `paths` over the list and drops them, as a file manager does; whether the
    // drag was accepted.
    bool drop(const QStringList& paths) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
        data.setUrls(urls);
        QWidget* target = window->ListView1->viewport();
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &dropped);
        return dropped.isAccepted();
    }
    void select_rows(std::initializer_list<int> wanted) {
        window->ListView1->clearSelection();
        for (const int row : wanted) {
            window->ListView1->selectionModel()->select(
                window->imageList->index(row, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        window->ListView1->selectionModel()->setCurrentIndex(
            window->imageList->index(*wanted.begin(), 0), QItemSelectionModel::NoUpdate);
    }
    QAction* action(const char* name) const {
        return window->ListView1->findChild<QAction*>(QString::fromLatin1(name));
    }

    QTemporaryDir folder;
    fs::path root;
};

TEST_F(ListEditingTest, CollectedImagesFollowTheTypeBoxesInAnyCaseAndFoldersAtAnyDepth) {
    const QString top = touch("a.PNG");
    const QString deep = touch("dir/sub/deeper/b.jpeg");
    const QString dotted = touch("dir/.png");  // hidden: left out under a folder
    touch("dir/notes.txt");
    const QString jpg = touch("dir/C.Jpg");
    const QString gif = touch("dir/d.gif");
    const QString heic = touch("dir/sub/IMG_0001.HEIC");
    const QString tiff = touch("dir/scan.tiff");
    const struct {
        const char* what;
        ImageTypeChoice types;
        QStringList paths;
        QStringList images;
    } cases[] = {
        {"every type", {}, {top, qt_path(root / "dir")}, {top, jpg, gif, tiff, heic, deep}},
        {"hidden file given itself", {}, {dotted}, {dotted}},
        // The formats without a box come whatever the boxes say.
        {"png only", {false, true, false, false}, {top, qt_path(root / "dir")}, {top, tiff, heic}},
        {"jpeg only",
         {true, false, false, false},
         {qt_path(root / "dir")},
         {jpg, tiff, heic, deep}},
        {"no box", {false, false, false, false}, {heic, top}, {heic}},
        {"file of another type", {}, {qt_path(root / "dir/notes.txt")}, {}},
        {"missing path", {}, {qt_path(root / "nothing.png")}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList images;
        for (const CollectedImage& image : collect_images(c.paths, c.types).images)
            images << image.path;
        EXPECT_EQ(images, c.images);
    }
}

TEST_F(ListEditingTest, DropsAppendNewImagesAndAreRefusedDuringARun) {
    const QString first = touch("first.png");
    const QString second = touch("more/second.bmp");
    touch("more/skip.txt");
    window->cbGIF->setChecked(false);
    touch("more/third.gif");  // its box is not checked

    ASSERT_TRUE(drop({first}));
    ASSERT_TRUE(drop({first, qt_path(root / "more")}));  // the first is in the list already
    EXPECT_EQ(rows(), QStringList({first, second}));
    EXPECT_EQ(window->imageList->entry(1).status, "未完成");
    EXPECT_EQ(window->imageList->entry(1).type, "bmp");

    // During a run the list takes no drop.
    write_sample_image(root / "run.png", 400, 400);
    window->imageList->replace_all(make_image_entries({qt_path(root / "run.png")}));
    window->edtDir->setText(qt_path(root / "out"));
    fs::create_directory(root / "out");
    window->edtWidth_1->setText("50");
    window->edtHeight_1->setText("50");
    QTest::mouseClick(window->btnBatch, Qt::LeftButton);
    ASSERT_TRUE(window->batch_running());
    EXPECT_FALSE(drop({first}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->batch_running(); }, 60000));
    EXPECT_EQ(rows(), QStringList{qt_path(root / "run.png")});
}

TEST_F(ListEditingTest, FilesGivenDuringARunArriveWhenItEnds) {
    write_sample_image(root / "run.png", 400, 400);
    const QString later = touch("later.gif");
    window->add_files({qt_path(root / "run.png")});
    fs::create_directory(root / "out");
    window->edtDir->setText(qt_path(root / "out"));
    window->edtWidth_1->setText("50");
    window->edtHeight_1->setText("50");
    QTest::mouseClick(window->btnBatch, Qt::LeftButton);
    ASSERT_TRUE(window->batch_running());
    window->add_files({later});
    EXPECT_EQ(rows().size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->batch_running(); }, 60000));
    EXPECT_EQ(rows(), QStringList({qt_path(root / "run.png"), later}));
    EXPECT_EQ(window->imageList->entry(0).status, "已完成");
}

TEST_F(ListEditingTest, DeleteKeyAndMenuRemoveTheSelectedRows) {
    window->add_files({touch("0.png"), touch("1.png"), touch("2.png"), touch("3.png")});
    select_rows({1, 3});
    window->ListView1->setFocus();
    QTest::keyClick(window->ListView1, Qt::Key_Delete);
    EXPECT_EQ(rows(), QStringList({qt_path(root / "0.png"), qt_path(root / "2.png")}));
    // The row that took the first removed one's place is selected: Delete goes on with it,
    // then with the last row.
    QTest::keyClick(window->ListView1, Qt::Key_Delete);
    EXPECT_EQ(rows(), QStringList{qt_path(root / "0.png")});
    QTest::keyClick(window->ListView1, Qt::Key_Delete);
    EXPECT_EQ(rows(), QStringList{});
    window->add_files({touch("0.png"), touch("2.png")});

    ASSERT_NE(action("actRemove"), nullptr);
    EXPECT_EQ(action("actRemove")->text(), "删除");
    select_rows({0});
    action("actRemove")->trigger();
    EXPECT_EQ(rows(), QStringList{qt_path(root / "2.png")});
    EXPECT_EQ(window->ListView1->contextMenuPolicy(), Qt::ActionsContextMenu);
}

TEST_F(ListEditingTest, MenuOpensTheImageAndItsFolderWithTheDefaultHandler) {
    fs::create_directories(root / "photos");
    write_sample_image(root / "photos/a.png", 8, 8);  // selecting it previews it
    const QString image = qt_path(root / "photos/a.png");
    window->add_files({image});
    select_rows({0});
    ASSERT_NE(action("actOpenImage"), nullptr);
    ASSERT_NE(action("actOpenFolder"), nullptr);
    action("actOpenImage")->trigger();
    action("actOpenFolder")->trigger();
    EXPECT_EQ(opened_urls, (std::vector<std::string>{(root / "photos/a.png").string(),
                                                     (root / "photos").string()}));
    EXPECT_TRUE(sink.messages.empty());
}

// The path column takes the room the others leave: the classic 250 at the design size, a
// pixel more for each pixel of a wider window, and less in a narrow one, where every other
// column stays in view; a column dragged wider takes its room from the path.
TEST_F(ListEditingTest, PathColumnTakesTheRoomTheOtherColumnsLeave) {
    const QHeaderView& header = *window->ListView1->horizontalHeader();
    const auto path_width = [&] { return header.sectionSize(ImageListModel::PathColumn); };
    const struct {
        QSize window;
        int path;
    } cases[] = {{{1159, 663}, 250}, {{1580, 940}, 250 + 1580 - 1159}, {{1159, 663}, 250}};
    for (const auto& c : cases) {
        window->resize(c.window);
        EXPECT_TRUE(QTest::qWaitFor([&] { return path_width() == c.path; })) << path_width();
    }
    window->resize(window->minimumSize());
    const QTableView& view = *window->ListView1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.width() < 480; }));
    EXPECT_LE(header.sectionViewportPosition(ImageListModel::StatusColumn) +
                  header.sectionSize(ImageListModel::StatusColumn),
              view.viewport()->width());
    window->resize(1159, 663);
    ASSERT_TRUE(QTest::qWaitFor([&] { return path_width() == 250; }));
    window->ListView1->setColumnWidth(ImageListModel::TypeColumn, 90);
    EXPECT_EQ(path_width(), 210);
}

TEST_F(ListEditingTest, LongPathsShowWholeInATooltipAndTheClassicColumnsFitBesideTheScrollbar) {
    const QString long_path = touch(std::string(3, 'x') + "/" + std::string(120, 'n') + ".png");
    QStringList paths{long_path};
    for (int i = 0; i < 30; ++i) paths << touch("many/" + std::to_string(i) + ".png");
    window->add_files(paths);

    const QTableView& view = *window->ListView1;
    // The whole path, then where the output goes.
    EXPECT_EQ(window->imageList->data(window->imageList->index(0, 0), Qt::ToolTipRole),
              long_path + "\n输出：" + QString(120, 'n') + ".png");
    const QHeaderView& header = *view.horizontalHeader();
    const auto status_right = [&] {
        return header.sectionViewportPosition(ImageListModel::StatusColumn) +
               header.sectionSize(ImageListModel::StatusColumn);
    };
    // The view lays itself out from its event queue, behind whatever else is queued (the
    // first row's preview among them).
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return view.verticalScrollBar()->isVisible() && status_right() <= view.viewport()->width();
    }));
    // The new size follows at its own width, scrolled to beside the classic four.
    EXPECT_EQ(header.sectionViewportPosition(ImageListModel::NewSizeColumn), status_right());
    EXPECT_EQ(header.sectionSize(ImageListModel::SizeColumn), 70);
    EXPECT_EQ(header.sectionSize(ImageListModel::StatusColumn), 70);
}

}  // namespace
}  // namespace pixmerle::ui
