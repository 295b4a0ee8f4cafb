// Folders added to the list keep their tree (or, with 包含子文件夹 unchecked, only their
// top level), and one box names the folders they left out; each row's tooltip says where
// its output goes, and the naming page's pattern and taken-name choice shape the run and
// are remembered.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <filesystem>
#include <string>
#include <vector>

#include "common/ini_file.h"
#include "ui/list/image_list_model.h"
#include "ui/sample_images.h"
#include "ui/settings/more_settings_dialog.h"
#include "ui/settings/naming_settings_page.h"
#include "ui/settings/output_settings_page.h"
#include "ui/window/left_panel_band.h"
#include "ui/window_fixture.h"

namespace pixmerle::ui {
namespace {

namespace fs = std::filesystem;

class FoldersAndNamesTest : public WindowTest {
  protected:
    void SetUp() override {
        start_window();
        sources = fs::path(source_dir.path().toStdString());
        outputs = fs::path(output_dir.path().toStdString());
        window->edtDir->setText(qt_path(outputs));
        window->PageControl1->setCurrentIndex(0);
        window->edtWidth_1->setText("50");
        window->edtHeight_1->setText("50");
    }
    fs::path image(const fs::path& name, int width = 40, int height = 30) {
        fs::create_directories((sources / name).parent_path());
        write_sample_image(sources / name, width, height);
        return sources / name;
    }
    void add_folder(const fs::path& folder) {
        dialogs.folder_answers.push_back(qt_path(folder));
        QTest::mouseClick(window->btnAddFolder, Qt::LeftButton);
    }
    void run() {
        QTest::mouseClick(window->btnBatch, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->batch_running(); }, 60000));
    }
    QString tooltip(int row) const {
        return window->imageList->data(window->imageList->index(row, 0), Qt::ToolTipRole)
            .toString();
    }

    QTemporaryDir source_dir;
    QTemporaryDir output_dir;
    fs::path sources;
    fs::path outputs;
};

TEST_F(FoldersAndNamesTest, AddedFolderAppendsItsTreeWhichTheRunKeeps) {
    EXPECT_EQ(window->btnAddFolder->geometry(), left_band::kAddFolder);
    EXPECT_EQ(window->btnAddFolder->text(), "添加文件夹");
    const fs::path single = image("single.png");
    image("DCIM/100CANON/IMG_0001.png", 40, 30);
    image("DCIM/101CANON/IMG_0001.png", 20, 10);
    image("DCIM/.thumbs/t.png");
    dialogs.file_answers.push_back(QStringList{qt_path(single)});
    QTest::mouseClick(window->btnAdd, Qt::LeftButton);
    add_folder(sources / "DCIM");

    ASSERT_EQ(window->imageList->count(), 3);  // appended after the file; the hidden one left out
    EXPECT_EQ(dialogs.folder_titles.back(), "添加文件夹");
    EXPECT_EQ(tooltip(0), qt_path(single) + "\n输出：single.png");
    EXPECT_TRUE(tooltip(2).endsWith("\n输出：DCIM/101CANON/IMG_0001.png"))
        << tooltip(2).toStdString();

    run();
    EXPECT_TRUE(fs::exists(outputs / "single.png"));
    EXPECT_TRUE(fs::exists(outputs / "DCIM/100CANON/IMG_0001.png"));
    EXPECT_TRUE(fs::exists(outputs / "DCIM/101CANON/IMG_0001.png"));
    EXPECT_EQ(window->imageList->entry(2).status, "已完成");
    EXPECT_EQ(tooltip(2).toStdString(), (qt_path(sources / "DCIM/101CANON/IMG_0001.png") +
                                         "\n输出：DCIM/101CANON/IMG_0001.png")
                                            .toStdString());  // as written

    // 添加图片 still replaces the list.
    dialogs.file_answers.push_back(QStringList{qt_path(single)});
    QTest::mouseClick(window->btnAdd, Qt::LeftButton);
    EXPECT_EQ(window->imageList->count(), 1);
}

TEST_F(FoldersAndNamesTest, FoldersThatAddNothingAreNamedInOneBoxPerAdd) {
    const fs::path added = image("Trip/a.png");
    image("Elsewhere/b.png");
    fs::create_directory_symlink(sources / "Elsewhere", sources / "Trip/link\xfe");
    fs::create_directories(sources / "Trip/empty/deeper");  // named as the folder above only
    fs::create_directories(sources / "Trip/.cache");        // hidden: not named
    add_folder(sources / "Trip");

    ASSERT_EQ(window->imageList->count(), 1);
    EXPECT_EQ(window->imageList->entry(0).path, qt_path(added));
    const std::string trip = qt_path(sources / "Trip").toStdString();
    EXPECT_EQ(sink.messages,
              (std::vector<RecordedMessage>{{MessageKind::Info, "提示",
                                             "以下文件夹未添加：\n" + trip +
                                                 "/empty（其中没有可添加的图片）\n" + trip +
                                                 "/link\\xfe（指向文件夹的链接，不跟随）"}}));

    // Folders given at once without images: still one box, the first few named. A folder
    // holding only a link to a folder is named, and so is the link.
    sink.messages.clear();
    QStringList empties;
    for (int i = 0; i < 7; ++i) {
        const fs::path folder = sources / ("e" + std::to_string(i));
        fs::create_directory(folder);
        empties << qt_path(folder);
    }
    fs::create_directory_symlink(sources / "Elsewhere", sources / "e0/link");
    window->add_files(empties);
    EXPECT_EQ(window->imageList->count(), 1);
    const auto no_images = [&](const char* name) {
        return "\n" + qt_path(sources / name).toStdString() + "（其中没有可添加的图片）";
    };
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, "以下文件夹未添加：" + no_images("e0") + "\n" +
                                         qt_path(sources / "e0/link").toStdString() +
                                         "（指向文件夹的链接，不跟随）" + no_images("e1") +
                                         no_images("e2") + no_images("e3") + "\n另有 3 个文件夹");
}

// As on the command line: no link in a tree is followed, a link to an image no more than
// one to a folder, and the output folder inside the tree is left out; the box names both.
TEST_F(FoldersAndNamesTest, FileLinksAndTheOutputFolderInATreeAddNothing) {
    const fs::path own = image("Trip/a.png");
    image("secret/private.png");
    fs::create_symlink(sources / "secret/private.png", sources / "Trip/linked.png");
    image("Trip/out/Trip/a.png");  // what an earlier run wrote
    window->edtDir->setText(qt_path(sources / "Trip/out"));
    add_folder(sources / "Trip");

    ASSERT_EQ(window->imageList->count(), 1);
    EXPECT_EQ(window->imageList->entry(0).path, qt_path(own));
    const std::string trip = qt_path(sources / "Trip").toStdString();
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, "以下文件夹和链接未添加：\n" + trip +
                                         "/linked.png（指向文件的链接，不跟随）\n" + trip +
                                         "/out（输出文件夹）");
}

TEST_F(FoldersAndNamesTest, WithoutSubfoldersAnAddedFolderBringsOnlyItsTopLevel) {
    image("Trip/a.png");
    image("Trip/day1/b.png");
    image("Trip/day1/deeper/c.png");
    QCheckBox* box = window->pgNaming->cbSubfolders;
    EXPECT_EQ(box->text(), "包含子文件夹");
    EXPECT_TRUE(box->isChecked());
    add_folder(sources / "Trip");
    EXPECT_EQ(window->imageList->count(), 3);  // the whole tree, as ever

    box->click();
    EXPECT_EQ(read_ini_value(config_file(), kConfigSection, "no-recursive"), "yes");
    window.reset();
    start_window();
    ASSERT_FALSE(window->pgNaming->cbSubfolders->isChecked());
    add_folder(sources / "Trip");
    ASSERT_EQ(window->imageList->count(), 1);
    EXPECT_EQ(window->imageList->entry(0).path, qt_path(sources / "Trip/a.png"));
    EXPECT_EQ(tooltip(0), qt_path(sources / "Trip/a.png") + "\n输出：Trip/a.png");

    // Checked again, the next folder added brings its subfolders.
    window->pgNaming->cbSubfolders->click();
    EXPECT_EQ(read_ini_value(config_file(), kConfigSection, "no-recursive"), std::nullopt);
    add_folder(sources / "Trip");
    EXPECT_EQ(window->imageList->count(), 3);
    window.reset();
    start_window();
    EXPECT_TRUE(window->pgNaming->cbSubfolders->isChecked());
}

TEST_F(FoldersAndNamesTest, NamingPageShapesTheRunAndIsRemembered) {
    ASSERT_TRUE(window->btnMoreSettings->isVisible());
    QTabWidget* pages = window->dlgMoreSettings->pages;
    EXPECT_EQ(pages->tabText(pages->indexOf(window->pgNaming)), "命名");
    NamingSettingsPage& page = *window->pgNaming;
    EXPECT_EQ(page.edtNamePattern->text(), "{name}");
    EXPECT_EQ(page.cmbIfExists->currentIndex(), 0);

    const fs::path a = image("a.png");
    dialogs.file_answers.push_back(QStringList{qt_path(a)});
    QTest::mouseClick(window->btnAdd, Qt::LeftButton);
    page.edtNamePattern->clear();
    QTest::keyClicks(page.edtNamePattern, "{name}_{width}x{height}");
    QTest::keyClick(page.edtNamePattern, Qt::Key_Return);  // finishes the edit: remembered
    page.cmbIfExists->setCurrentIndex(1);
    emit page.cmbIfExists->activated(1);
    EXPECT_EQ(tooltip(0), qt_path(a) + "\n输出：a_{width}x{height}.png");

    // Once written, the row's tooltip says where the run wrote it: the size filled in, and
    // the number the taken name got.
    run();
    EXPECT_EQ(tooltip(0), qt_path(a) + "\n输出：a_20x15.png");
    run();
    EXPECT_EQ(tooltip(0), qt_path(a) + "\n输出：a_20x15 (2).png");
    EXPECT_TRUE(fs::exists(outputs / "a_20x15.png"));
    EXPECT_TRUE(fs::exists(outputs / "a_20x15 (2).png"));
    EXPECT_EQ(read_ini_value(config_file(), kConfigSection, "name"),
              "{name}_{width}x{height}");
    EXPECT_EQ(read_ini_value(config_file(), kConfigSection, "if-exists"), "number");

    // A pattern that would leave the folder is refused before anything starts.
    sink.messages.clear();
    page.edtNamePattern->setText("../{name}");
    QTest::mouseClick(window->btnBatch, Qt::LeftButton);
    EXPECT_FALSE(window->batch_running());
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].kind, MessageKind::Warning);
    EXPECT_EQ(sink.messages[0].text,
              pattern_problem_warning(PatternProblem::Separator, "../{name}").toStdString());
    // A misspelt token is named.
    sink.messages.clear();
    page.edtNamePattern->setText("{name}_{nmae}");
    QTest::mouseClick(window->btnBatch, Qt::LeftButton);
    EXPECT_FALSE(window->batch_running());
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{
                  "文件名格式中的“{nmae}”无法识别：只能使用 {name}、{ext}、{width}、{height}、{n} 或 "
                  "{n:位数}、{rule}、{folder}、{date} 或 {date:格式}、{time} 或 {time:格式} 和 "
                  "{camera}；格式可用 %Y %y %m %d %e %j %H %I %M %S %p %a %A %b %B。"});
    page.edtNamePattern->setText("../{name}");
    EXPECT_EQ(tooltip(0), qt_path(a) + "\n输出：a_20x15 (2).png");  // the last run's
    dialogs.file_answers.push_back(QStringList{qt_path(a)});
    QTest::mouseClick(window->btnAdd, Qt::LeftButton);  // a new list, not written yet
    EXPECT_EQ(tooltip(0), qt_path(a));                  // no output line for a refused pattern

    // Under a size limit the output may come out smaller than a size in its name.
    sink.messages.clear();
    page.edtNamePattern->setText("{name}_{width}");
    window->pgOutputSettings->cbMaxSize->setChecked(true);
    QTest::mouseClick(window->btnBatch, Qt::LeftButton);
    EXPECT_FALSE(window->batch_running());
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, size_in_name_under_limit_warning().toStdString());
    window->pgOutputSettings->cbMaxSize->setChecked(false);
    page.edtNamePattern->setText("{name}_{width}x{height}");

    // A new window reads both back.
    window.reset();
    start_window();
    EXPECT_EQ(window->pgNaming->edtNamePattern->text(), "{name}_{width}x{height}");
    EXPECT_EQ(window->pgNaming->cmbIfExists->currentIndex(), 1);
}

// 保存到原图片所在的文件夹 writes beside the source, with no output folder, and only under a
// name that is not the source's own; the photo's tokens name it once its header is read.
TEST_F(FoldersAndNamesTest, BesideTheSourcesUnderANameOfItsOwn) {
    NamingSettingsPage& page = *window->pgNaming;
    EXPECT_FALSE(page.cbBeside->isChecked());
    const fs::path a = image("a.png");
    dialogs.file_answers.push_back(QStringList{qt_path(a)});
    QTest::mouseClick(window->btnAdd, Qt::LeftButton);
    window->edtDir->clear();
    QTest::mouseClick(page.cbBeside, Qt::LeftButton);

    QTest::mouseClick(window->btnBatch, Qt::LeftButton);
    EXPECT_FALSE(window->batch_running());
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, source_name_beside_warning().toStdString());

    sink.messages.clear();
    page.edtNamePattern->setText("{name}_{folder}_{camera}");
    run();
    const std::string name = "a_" + sources.filename().string() + "_unknown-camera.png";
    EXPECT_TRUE(fs::exists(sources / name)) << name;
    EXPECT_TRUE(fs::is_empty(outputs));
    EXPECT_EQ(read_ini_value(config_file(), kConfigSection, "beside"), "yes");
}

}  // namespace
}  // namespace pixmerle::ui
