/*
 * Drives the main window's batch button from start to finish through the WindowTest fixture. Each
 * test writes sample sources into one temporary folder and adds them through the scripted file
 * dialog. It then sets the output folder and a resize rule, clicks, and waits until the window
 * reports that no run is in progress. The tests check the message boxes captured by the recording
 * sink, the list model's row statuses and tooltips, and the files written to the second temporary
 * folder. on_first_done hooks the list's dataChanged signal so a test can act mid-run once the
 * first row finishes, and summary texts are built with batch_summary_text so the expected boxes
 * follow its wording.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <set>
#include <fstream>
#include <functional>
#include <thread>

#include "base/error.h"
#include "batch/run/batch_summary.h"
#include "codecs/open_source.h"
#include "support/jpeg_segments.h"
#include "ui/list/image_list_model.h"
#include "ui/list/path_bytes.h"
#include "ui/sample_images.h"
#include "ui/settings/metadata_settings.h"
#include "ui/settings/more_settings_dialog.h"
#include "ui/settings/preset_choice.h"
#include "ui/window_fixture.h"

namespace pixmerle::ui {
namespace {

namespace fs = std::filesystem;

// Each test gets two fresh QTemporaryDir folders: sources holds the inputs and outputs receives
// what a run writes. Their std paths are set in SetUp after the window has started.
class BatchTest : public WindowTest {
  protected:
    void SetUp() override {
        start_window();
        sources = fs::path(source_dir.path().toStdString());
        outputs = fs::path(output_dir.path().toStdString());
    }
    void add_files(const std::vector<fs::path>& files) {
        QStringList paths;
        for (const fs::path& file : files) paths << qt_path(file);
        // The answer is queued behind any unconsumed earlier ones, and the click that follows is
        // expected to take it.
        dialogs.file_answers.push_back(paths);
        QTest::mouseClick(window->btnAdd, Qt::LeftButton);
    }
    void set_percent(const QString& width, const QString& height) {
        // Page 0 is the percentage page and edtWidth_1/edtHeight_1 are its fields, so switching to
        // it first makes a run read these two values.
        window->PageControl1->setCurrentIndex(0);
        window->edtWidth_1->setText(width);
        window->edtHeight_1->setText(height);
    }
    void click_batch() { QTest::mouseClick(window->btnBatch, Qt::LeftButton); }
    // Waits for the run the click started to end (its box shown and answered).
    void wait_for_run_end() {
        // qWaitFor pumps events for up to 60 s, so the run's queued signals and its summary box
        // reach the window. An ASSERT in a void helper only returns from the helper, so the
        // calling test carries on after a timeout.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->batch_running(); }, 60000));
    }
    void run_batch() {
        click_batch();
        wait_for_run_end();
    }
    // The rows are read in the model's own order; after a header sort this is the order shown (the
    // sort test relies on entry(0) being the top row).
    QStringList statuses() const {
        QStringList result;
        for (int row = 0; row < window->imageList->count(); ++row) {
            result << window->imageList->entry(row).status;
        }
        return result;
    }
    // The size is read back from the written file itself rather than from any row or setting.
    QSize output_size(const std::string& name) const {
        const Image image = decode_file(outputs / name);
        return {image.width, image.height};
    }
    std::vector<fs::path> output_files() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(outputs)) files.push_back(entry.path());
        return files;
    }
    // Runs `user_action` as soon as the first row of the run is done, while the run goes
    // on, as a user's click or key would arrive.
    void on_first_done(std::function<void()> user_action) {
        // The connection lives in a shared_ptr captured by the slot, so the slot can disconnect
        // itself once it has fired; a plain local would be gone by the time the slot runs.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection =
            QObject::connect(window->imageList, &QAbstractItemModel::dataChanged, window.get(),
                             [this, connection, user_action](const QModelIndex& cell) {
                                 // Only the changed cell's row is used; its current status is read
                                 // from the model.
                                 const QString& status = window->imageList->entry(cell.row()).status;
                                 // dataChanged also fires when a row is reset to pending or marked
                                 // as being worked on. Only a final status, such as done, skipped
                                 // or failed, counts as the first one done.
                                 if (status == "未完成" || status == "正在处理…") return;
                                 // Disconnecting before the action runs keeps it to a single call,
                                 // even if the action changes rows and dataChanged fires again.
                                 QObject::disconnect(*connection);
                                 user_action();
                             });
    }
    // The names image0.png, image1.png and so on are all distinct, so no two rows compete for one
    // output name.
    std::vector<fs::path> sources_named(int count, int side = 200) {
        std::vector<fs::path> files;
        for (int i = 0; i < count; ++i) {
            files.push_back(sources / ("image" + std::to_string(i) + ".png"));
            write_sample_image(files.back(), side, side);
        }
        return files;
    }
    // Enough images that a stop at the first one done leaves some untried on any machine:
    // a run has at most one worker per core.
    static int more_than_the_workers() {
        // With 8 cores this gives 2*8+8 = 24 images. hardware_concurrency may return 0, and the
        // max with 1 then gives 10.
        return 2 * static_cast<int>(std::max(1u, std::thread::hardware_concurrency())) + 8;
    }
    // The folder is passed as the std path string, the same text the window shows in its box.
    std::string summary(int written) const { return batch_summary_text(written, outputs.string()); }
    // The summary with the line that says what was not written.
    std::string summary(int written, const std::string& line) const {
        // The sink compares whole texts, so the "\n\r\n\r" separator must match byte for byte.
        return summary(written) + "\n\r\n\r" + line;
    }

    QTemporaryDir source_dir;
    QTemporaryDir output_dir;
    fs::path sources;
    fs::path outputs;
};

// arrange works on top of everything earlier steps left in the window, so the steps only make
// sense in their listed order.
struct CheckStep {
    const char* what;
    std::function<void(TfrmMain&)> arrange;
    RecordedMessage expected;
};

// Each step keeps the state built by the steps before it. The expected box is therefore the first
// check that the accumulated state still fails, and the check order is shown by which message
// appears as each field is filled in.
TEST_F(BatchTest, ChecksReportTheFirstFailureInOrderAndStartNothing) {
    write_sample_image(sources / "a.png", 8, 8);
    const QString output = qt_path(outputs);
    const fs::path source = sources / "a.png";
    const auto warning = [](const char* text) {
        return RecordedMessage{MessageKind::Warning, "警告", text};
    };
    const std::vector<CheckStep> steps = {
        {"no folder, no images", [](TfrmMain&) {}, warning("请选择修改后的图片保存位置")},
        {"blank folder", [](TfrmMain& w) { w.edtDir->setText("   "); },
         warning("请选择修改后的图片保存位置")},
        {"no images",
         [&](TfrmMain& w) { w.edtDir->setText(output); },
         {MessageKind::Info, "提示", "请点击【添加图片】按钮添加需要的图片进来"}},
        {"percent empty before zero",
         [&](TfrmMain& w) {
             // The image is added only here, so the first three steps show that the folder check
             // and the list check come before any size check.
             add_files({source});
             w.edtWidth_1->setText("0");
         },
         warning("宽度与高度的百分比数值不能为空。")},
        {"percent zero height",
         [](TfrmMain& w) {
             // Width 50 now passes the empty check, so the zero height is what gets reported.
             w.edtWidth_1->setText("50");
             w.edtHeight_1->setText("0");
         },
         warning("宽高的百分比不能小于或等于0。")},
        {"pixels empty", [](TfrmMain& w) { w.PageControl1->setCurrentIndex(1); },
         warning("宽度与高度不能为空。")},
        {"pixels zero",
         [](TfrmMain& w) {
             w.edtWidth_2->setText("0");
             w.edtHeight_2->setText("10");
         },
         warning("宽高不能小于或等于0。")},
        {"width side empty", [](TfrmMain& w) { w.PageControl1->setCurrentIndex(2); },
         warning("宽度不能为空。")},
        {"height side zero",
         [](TfrmMain& w) {
             w.RadioButton5->setChecked(true);
             w.edtWidth_3->setText("abc");  // not the chosen side: never read
             // On the side page a zero height gets the empty message; the percent and pixel pages
             // have a separate zero warning instead.
             w.edtHeight_3->setText("0");
         },
         warning("高度不能为空。")},
        {"pasted text",
         [](TfrmMain& w) { w.edtHeight_3->setText("12a"); },
         {MessageKind::Error, "错误", "'12a' is not a valid integer value"}},
        {"beyond 32 bits",
         [](TfrmMain& w) { w.edtHeight_3->setText("2147483648"); },
         {MessageKind::Error, "错误", "'2147483648' is not a valid integer value"}},
        {"box empty", [](TfrmMain& w) { w.PageControl1->setCurrentIndex(kBoxPage); },
         warning("宽度与高度不能为空。")},
        {"fill zero",
         [](TfrmMain& w) {
             w.rbFill->setChecked(true);
             w.edtWidth_4->setText("0");
             w.edtHeight_4->setText("10");
         },
         warning("宽高不能小于或等于0。")},
        {"long edge empty", [](TfrmMain& w) { w.PageControl1->setCurrentIndex(kEdgePage); },
         warning("长边不能为空。")},
        {"short edge zero",
         [](TfrmMain& w) {
             w.rbShortEdge->setChecked(true);
             w.edtEdge_5->setText("0");
         },
         warning("短边不能为空。")},
    };
    for (const CheckStep& step : steps) {
        SCOPED_TRACE(step.what);
        step.arrange(*window);
        // Cleared after arranging, so only the messages produced by the click are compared.
        sink.messages.clear();
        click_batch();
        EXPECT_EQ(sink.messages, std::vector<RecordedMessage>{step.expected});
        // A failed check never starts a run, so the start button is never disabled.
        EXPECT_TRUE(window->btnBatch->isEnabled());
    }
    // After every step nothing has been written and the single row is still pending.
    EXPECT_TRUE(output_files().empty());
    EXPECT_EQ(statuses(), QStringList{"未完成"});
}

TEST_F(BatchTest, RunWritesEveryImageInItsFormatMarksRowsAndSummarises) {
    write_sample_image(sources / "wide.png", 1001, 701);
    write_sample_image(sources / "photo.jpg", 1920, 1080);
    write_sample_image(sources / "icon.bmp", 400, 100);
    write_sample_image(sources / "anim.gif", 60, 40);
    add_files(
        {sources / "wide.png", sources / "photo.jpg", sources / "icon.bmp", sources / "anim.gif"});
    window->edtDir->setText(qt_path(outputs));
    set_percent("50", "50");

    click_batch();
    // The click returns at once: the run goes on while the window handles events.
    EXPECT_TRUE(window->batch_running());
    EXPECT_FALSE(window->btnBatch->isEnabled());
    wait_for_run_end();

    EXPECT_TRUE(window->btnBatch->isEnabled());
    EXPECT_EQ(sink.messages,
              (std::vector<RecordedMessage>{{MessageKind::Info, "提示", summary(4)}}));
    EXPECT_EQ(statuses(), QStringList({"已完成", "已完成", "已完成", "已完成"}));
    // 1001 x 701 at 50% gives 500.5 x 350.5, and the odd halves are dropped to 500 x 350.
    EXPECT_EQ(output_size("wide.png"), QSize(500, 350));
    EXPECT_EQ(output_size("photo.jpg"), QSize(960, 540));
    EXPECT_EQ(output_size("icon.bmp"), QSize(200, 50));
    EXPECT_EQ(output_size("anim.gif"), QSize(30, 20));
    for (const auto& [name, format] : {std::pair{"wide.png", ImageFormat::Png},
                                       {"photo.jpg", ImageFormat::Jpeg},
                                       {"icon.bmp", ImageFormat::Bmp},
                                       {"anim.gif", ImageFormat::Gif}}) {
        // The format is checked from the file's leading bytes, not from its extension.
        std::ifstream in(outputs / name, std::ios::binary);
        const std::vector<std::uint8_t> head(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(sniff_format(head), format) << name;
    }
}

// Names are the file system's bytes, valid UTF-8 or not: such a file handed over or
// dropped is listed (its stray byte shown as an escape) and written under its exact name,
// into a folder whose name has one too.
TEST_F(BatchTest, NamesThatAreNotUtf8AreListedAndWrittenAsTheyAre) {
    // The 0xFF and 0xFE bytes make both names invalid UTF-8; on Linux an fs::path keeps those
    // bytes exactly as given.
    const fs::path odd_file = sources / "bad\xffname.png";
    const fs::path odd_folder = outputs / "out\xfe";
    write_sample_image(odd_file, 40, 20);
    fs::create_directory(odd_folder);
    // The sources folder itself is handed over, not the file, so the image is found by walking the
    // folder.
    window->add_files({path_text(sources)});
    ASSERT_EQ(window->imageList->count(), 1);
    // The stray byte appears in the list as the literal text \xff.
    EXPECT_EQ(window->imageList->data(window->imageList->index(0, 0)).toString(),
              qt_path(sources) + "/bad\\xffname.png");
    // show_path puts the folder's bytes into the field in escaped form. The final check shows that
    // the run turns that text back into the exact bytes.
    show_path(*window->edtDir, path_text(odd_folder));
    EXPECT_EQ(window->edtDir->text(), qt_path(outputs) + "/out\\xfe");
    set_percent("50", "50");

    run_batch();

    EXPECT_EQ(statuses(), QStringList({"已完成"}));
    // Added as a folder: the output keeps its place under the folder's own name.
    EXPECT_TRUE(fs::is_regular_file(odd_folder / sources.filename() / "bad\xffname.png"));
}

TEST_F(BatchTest, ChosenOutputFormatConvertsEveryImageUnderItsExtension) {
    write_sample_image(sources / "wide.png", 40, 20);
    write_sample_image(sources / "photo.jpg", 60, 30);
    // A file already named photo.webp means photo.jpg's converted output name is taken, so that
    // row is skipped and "keep me" survives.
    std::ofstream(outputs / "photo.webp", std::ios::binary) << "keep me";
    add_files({sources / "wide.png", sources / "photo.jpg"});
    window->edtDir->setText(qt_path(outputs));
    set_percent("50", "50");
    // The default choice keeps each image's own format.
    EXPECT_EQ(window->cmbFormat->currentText(), "原格式");
    window->cmbFormat->setCurrentIndex(window->cmbFormat->findText("WebP"));
    run_batch();

    EXPECT_EQ(statuses(), QStringList({"已完成", "已跳过"}));
    EXPECT_EQ(output_files(),
              (std::vector<fs::path>{outputs / "photo.webp", outputs / "wide.webp"}));
    std::ifstream in(outputs / "wide.webp", std::ios::binary);
    const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(sniff_format(bytes), ImageFormat::Webp);
    // A width of 40 at 50% gives 20, read back from the WebP bytes.
    EXPECT_EQ(decode_bytes(bytes).width, 20);
}

// Unchecked, an animation becomes its first frame and its row's tooltip says so; checked
// (and remembered in config.ini), it stays animated.
TEST_F(BatchTest, KeepAnimationsBoxIsRememberedAndFirstFrameRowsSayIt) {
    fs::copy_file(fs::path(PIXMERLE_FIXTURES_DIR) / "animations" / "disposal_none.gif",
                  sources / "anim.gif");
    write_sample_image(sources / "still.png", 40, 20);
    add_files({sources / "anim.gif", sources / "still.png"});
    window->edtDir->setText(qt_path(outputs));
    set_percent("50", "50");
    // Off by default, so the first run keeps only frame one.
    EXPECT_FALSE(window->cbKeepAnimations->isChecked());
    run_batch();
    EXPECT_EQ(statuses(), QStringList({"已完成", "已完成"}));
    const auto tip = [&](int row) {
        return window->imageList->data(window->imageList->index(row, ImageListModel::StatusColumn),
                                       Qt::ToolTipRole);
    };
    EXPECT_EQ(tip(0).toString(), "动画只写入了第一帧");
    // A still image gets no tooltip at all (an invalid QVariant), not an empty string.
    EXPECT_FALSE(tip(1).isValid());
    EXPECT_EQ(open_animation_source(outputs / "anim.gif")->header().frame_count, 1);

    // The click alone writes animation=keep to config.ini, before any run; the rebuilt window then
    // reads it back.
    QTest::mouseClick(window->cbKeepAnimations, Qt::LeftButton);
    EXPECT_EQ(read_ini_value(config_file(), kConfigSection, "animation"), "keep");
    // The window is destroyed and a new one is built from the same config file.
    window.reset();
    start_window();
    ASSERT_TRUE(window->cbKeepAnimations->isChecked());
    // The outputs are emptied so that the second run's anim.gif is not skipped as an existing
    // name.
    fs::remove_all(outputs);
    fs::create_directory(outputs);
    add_files({sources / "anim.gif"});
    window->edtDir->setText(qt_path(outputs));
    set_percent("50", "50");
    run_batch();
    EXPECT_EQ(statuses(), QStringList({"已完成"}));
    EXPECT_FALSE(tip(0).isValid());
    EXPECT_EQ(open_animation_source(outputs / "anim.gif")->header().frame_count, 4);
}

// With the metadata kept, a source whose EXIF is damaged is written without it, and its
// row's status tooltip says so.
TEST_F(BatchTest, AWrittenRowsTooltipNamesWhatItsOutputLeftOut) {
    // The APP1 segment is "Exif\0\0" followed by 17 bytes that are not a TIFF header. The explicit
    // length of 23 keeps the embedded NULs that a plain C string would cut off.
    std::ofstream(sources / "damaged.jpg", std::ios::binary)
        << testing::jpeg_with_segments(fs::path(PIXMERLE_FIXTURES_DIR) / "colour" / "untagged.jpg",
                                       {{0xE1, std::string("Exif\0\0not a tiff header", 23)}});
    write_sample_image(sources / "plain.png", 20, 20);
    add_files({sources / "damaged.jpg", sources / "plain.png"});
    window->edtDir->setText(qt_path(outputs));
    set_percent("50", "50");
    window->metadataSettings->cmbMetadata->setCurrentIndex(1);  // 全部保留
    // In Qt, setCurrentIndex does not emit activated (it only fires on user interaction), so the
    // test emits it by hand for the settings to take the choice.
    emit window->metadataSettings->cmbMetadata->activated(1);
    run_batch();
    EXPECT_EQ(statuses(), QStringList({"已完成", "已完成"}));
    const auto tip = [&](int row) {
        return window->imageList->data(window->imageList->index(row, ImageListModel::StatusColumn),
                                       Qt::ToolTipRole);
    };
    // The tooltip names the block that was dropped and the reason.
    EXPECT_EQ(tip(0).toString(), "EXIF left out: damaged");
    EXPECT_FALSE(tip(1).isValid());
    EXPECT_TRUE(fs::exists(outputs / "damaged.jpg"));
}

TEST_F(BatchTest, RuleIsReadOnceAtTheStartAndTakenNamesAreSkippedAndSaid) {
    for (const char* name : {"one.png", "two.png", "three.png"}) {
        write_sample_image(sources / name, 1920, 1080);
    }
    fs::create_directory(sources / "sub");
    // sub/one.png gets the same output name as the first one.png. It comes later in the list, so
    // it is the row that is skipped.
    write_sample_image(sources / "sub" / "one.png", 64, 64);  // the first "one.png" wins
    // This file already takes two.png's output name, so that row is skipped and the file is left
    // untouched.
    std::ofstream(outputs / "two.png", std::ios::binary) << "keep me";
    add_files({sources / "one.png", sources / "two.png", sources / "three.png",
               sources / "sub" / "one.png"});
    window->edtDir->setText(qt_path(outputs));
    window->PageControl1->setCurrentIndex(2);
    // On the side page with width chosen, 1920 x 1080 scaled to width 800 gives a height of
    // 1080*800/1920 = 450.
    window->edtWidth_3->setText("800");
    // Whatever reaches the fields mid-run, the run keeps the rule it started with.
    on_first_done([&] {
        window->RadioButton5->setChecked(true);
        window->edtHeight_3->setText("300");
        window->edtDir->setText(qt_path(sources));
    });
    run_batch();

    EXPECT_EQ(
        sink.messages,
        (std::vector<RecordedMessage>{{MessageKind::Info, "提示",
                                       summary(2,
                                               "已跳过 1 张（输出文件夹中已有同名文件）；已跳过 1 "
                                               "张（与列表中前面的图片输出同名）")}}));
    EXPECT_EQ(statuses(), QStringList({"已完成", "已跳过", "已完成", "已跳过"}));
    EXPECT_EQ(output_size("one.png"), QSize(800, 450));
    EXPECT_EQ(output_size("three.png"), QSize(800, 450));
    std::ifstream kept(outputs / "two.png", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");

    // A second run over the same list starts every row afresh and finds every name taken.
    window->edtDir->setText(qt_path(outputs));
    sink.messages.clear();
    click_batch();
    // Right after the click, every row is back to pending before any worker reports.
    EXPECT_EQ(statuses(), QStringList(4, "未完成"));
    wait_for_run_end();
    // Three names are now taken in the folder, and sub/one.png still clashes with the row above
    // it.
    EXPECT_EQ(statuses(), QStringList(4, "已跳过"));
    EXPECT_EQ(
        sink.messages,
        (std::vector<RecordedMessage>{{MessageKind::Info, "提示",
                                       summary(0,
                                               "已跳过 3 张（输出文件夹中已有同名文件）；已跳过 1 "
                                               "张（与列表中前面的图片输出同名）")}}));
    // The strip keeps the run's counts until the next one starts.
    EXPECT_TRUE(window->pnlBatch->isVisible());
    // When the run ends, the stop button is hidden but the strip stays with its counts.
    EXPECT_TRUE(window->btnStop->isHidden());
    EXPECT_EQ(window->lbBatchFile->toolTip(), "完成 0，跳过 4，失败 0");
    EXPECT_EQ(window->lbBatchCount->text(), "4 / 4");
}

TEST_F(BatchTest, ControlsThatShapeARunAreLockedUntilItEnds) {
    // Six 600-pixel images at 50% should each come out at 300 x 300.
    add_files(sources_named(6, 600));
    window->edtDir->setText(qt_path(outputs));
    set_percent("50", "50");
    TfrmMain& w = *window;
    const std::vector<QWidget*> locked = {w.PageControl1,
                                          w.edtWidth_1,
                                          w.edtHeight_2,
                                          w.edtWidth_3,
                                          w.RadioButton5,
                                          w.cbNoEnlarge,
                                          w.edtDir,
                                          w.btnDir,
                                          w.btnAdd,
                                          w.btnAddFolder,
                                          w.cbJPG,
                                          w.cbPNG,
                                          w.cbBMP,
                                          w.cbGIF,
                                          w.cmbFormat,
                                          w.presetChoice->combo,
                                          w.presetChoice->button,
                                          w.cbKeepTransparency,
                                          w.cbKeepAnimations,
                                          w.cbKeepGoing,
                                          w.metadataSettings->cmbMetadata,
                                          w.metadataSettings->cmbColour,
                                          w.metadataSettings->cbKeepDate,
                                          w.btnBatch};
    std::vector<bool> enabled_mid_run;
    int page_after_tab_click = -1;
    int settings_page_after_click = -1;
    on_first_done([&] {
        for (QWidget* control : locked) enabled_mid_run.push_back(control->isEnabled());
        // The more-settings pages can still be turned to and read.
        QTabBar* settings_tabs = w.dlgMoreSettings->pages->tabBar();
        settings_tabs->setCurrentIndex(1);
        if (settings_tabs->isEnabled()) settings_page_after_click = settings_tabs->currentIndex();
        // A tab click and the add button do nothing (no dialog opens: none is scripted).
        QTabBar* tabs = w.PageControl1->tabBar();
        // The click lands on tab 1; because the bar is disabled, page 0 stays current.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        QTest::mouseClick(w.btnAdd, Qt::LeftButton);
        page_after_tab_click = w.PageControl1->currentIndex();
    });
    run_batch();

    // Every listed control is disabled mid-run, and the loop below shows each is enabled again
    // afterwards.
    EXPECT_EQ(enabled_mid_run, std::vector<bool>(locked.size(), false));
    EXPECT_EQ(page_after_tab_click, 0);
    EXPECT_EQ(settings_page_after_click, 1);
    for (QWidget* control : locked) {
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    }
    EXPECT_EQ(statuses(), QStringList(6, "已完成"));
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(output_size("image" + std::to_string(i) + ".png"), QSize(300, 300));
    }
}

TEST_F(BatchTest, FirstFailureEndsTheRunWithTheErrorBoxAndMarksItsRow) {
    std::ofstream(sources / "bad.png", std::ios::binary) << "garbage";
    write_sample_image(sources / "good.png", 20, 20);
    write_sample_image(sources / "after.png", 20, 20);
    add_files({sources / "bad.png", sources / "good.png", sources / "after.png"});
    window->edtDir->setText(qt_path(outputs));
    set_percent("50", "50");
    run_batch();

    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].kind, MessageKind::Error);
    // rfind(prefix, 0) == 0 is a starts-with test.
    EXPECT_EQ(sink.messages[0].text.rfind("错误：", 0), 0u) << sink.messages[0].text;
    EXPECT_NE(sink.messages[0].text.find("bad.png"), std::string::npos) << sink.messages[0].text;
    const ImageEntry& failed = window->imageList->entry(0);
    EXPECT_EQ(failed.status, "失败");
    const QString tip =
        window->imageList
            ->data(window->imageList->index(0, ImageListModel::StatusColumn), Qt::ToolTipRole)
            .toString();
    // The box text is the prefix followed by exactly the failed row's tooltip.
    EXPECT_EQ("错误：" + tip.toStdString(), sink.messages[0].text);
    // Images already under way when the error came finish; no others start. A row is done
    // exactly when its file is there.
    for (int row = 1; row < 3; ++row) {
        const ImageEntry& entry = window->imageList->entry(row);
        const bool written = fs::exists(outputs / to_fs_path(entry.path).filename());
        EXPECT_EQ(entry.status, written ? "已完成" : "未完成") << entry.path.toStdString();
    }
    EXPECT_TRUE(window->btnBatch->isEnabled());
    EXPECT_TRUE(window->btnStop->isHidden());
}

TEST_F(BatchTest, KeepGoingFinishesPastABadFileAndWarnsWithTheFailuresCounted) {
    std::vector<fs::path> files = sources_named(5, 40);
    // The second is a JPEG cut short.
    files[1] = sources / "cut.jpg";
    write_sample_image(files[1], 300, 200);
    // Cut to a third of its bytes so that decoding fails partway through.
    fs::resize_file(files[1], fs::file_size(files[1]) / 3);
    add_files(files);
    window->edtDir->setText(qt_path(outputs));
    set_percent("50", "50");
    EXPECT_FALSE(window->cbKeepGoing->isChecked());
    QTest::mouseClick(window->cbKeepGoing, Qt::LeftButton, {}, QPoint(6, 8));
    // The choice is stored as "yes"; unchecking removes the key (nullopt) rather than storing
    // another value.
    EXPECT_EQ(dm.setting("keep-going"), "yes");
    run_batch();

    EXPECT_EQ(statuses(), QStringList({"已完成", "失败", "已完成", "已完成", "已完成"}));
    const QString tip =
        window->imageList
            ->data(window->imageList->index(1, ImageListModel::StatusColumn), Qt::ToolTipRole)
            .toString();
    EXPECT_TRUE(tip.contains("cut.jpg")) << tip.toStdString();
    EXPECT_EQ(sink.messages,
              (std::vector<RecordedMessage>{{MessageKind::Warning, "警告",
                                             summary(4, "失败 1 张（原因见列表中该行的提示）")}}));
    // One output for each of the four readable images.
    EXPECT_EQ(output_files().size(), 4u);
    EXPECT_EQ(window->lbBatchFile->toolTip(), "完成 4，跳过 0，失败 1");

    // Remembered: the next start has it checked; unchecked, the run ends at the bad file.
    window.reset();
    start_window();
    EXPECT_TRUE(window->cbKeepGoing->isChecked());
    QTest::mouseClick(window->cbKeepGoing, Qt::LeftButton, {}, QPoint(6, 8));
    EXPECT_EQ(dm.setting("keep-going"), std::nullopt);
}

// A stop inside one long redraw: the strip has shown the image's name and a fraction of
// it, the stop is said at once, and the image is abandoned with nothing left in the folder.
TEST_F(BatchTest, ProgressMovesInsideALongImageAndAStopAbandonsIt) {
    write_sample_image(sources / "large.png", 400, 400);
    add_files({sources / "large.png"});
    window->edtDir->setText(qt_path(outputs));
    // 400 at 500% is 2000 x 2000, large enough that progress is reported within the one image.
    set_percent("500", "500");  // 2000 x 2000
    QString name_shown;
    bool said_at_once = false;
    QObject::connect(
        window->pbRunProgress, &QProgressBar::valueChanged, window.get(), [&](int value) {
            // The bar's maximum is 100 per image (see the progress test), so for one image a value
            // of 10 means a tenth of it is done.
            if (value < 10 || !name_shown.isEmpty()) return;
            name_shown = window->lbBatchFile->text();
            QTest::mouseClick(window->btnStop, Qt::LeftButton);
            // Checked inside the slot, right after the click and before the event loop runs again.
            said_at_once =
                window->lbBatchFile->text() == "正在停止…" && !window->btnStop->isEnabled();
        });
    run_batch();

    EXPECT_EQ(name_shown, "large.png");  // a tenth of the one image, never a whole one
    EXPECT_TRUE(said_at_once);
    // The abandoned image goes back to pending, not failed.
    EXPECT_EQ(statuses(), QStringList{"未完成"});
    EXPECT_EQ(sink.messages, (std::vector<RecordedMessage>{
                                 {MessageKind::Info, "提示", summary(0, "已停止，1 张未处理")}}));
    EXPECT_EQ(output_files(), std::vector<fs::path>{});
}

TEST_F(BatchTest, RunTakesTheRowsInTheOrderTheSortShows) {
    fs::create_directories(sources / "a");
    fs::create_directories(sources / "b");
    write_sample_image(sources / "a" / "same.png", 40, 40);
    write_sample_image(sources / "b" / "same.png", 80, 80);
    // b's 80-pixel image is added first and a's 40-pixel image second.
    add_files({sources / "b" / "same.png", sources / "a" / "same.png"});
    window->edtDir->setText(qt_path(outputs));
    set_percent("50", "50");
    QHeaderView* header = window->ListView1->horizontalHeader();
    const auto click_header = [&](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, 5));
    };
    click_header(ImageListModel::PathColumn);
    ASSERT_EQ(window->imageList->entry(0).path, qt_path(sources / "a" / "same.png"));
    EXPECT_TRUE(header->isSortIndicatorShown());
    run_batch();

    // The first row as shown takes the name, not the first one added.
    EXPECT_EQ(statuses(), QStringList({"已完成", "已跳过"}));
    // The 20 x 20 output is a's 40 pixels halved, so the row sorted to the top took the name.
    EXPECT_EQ(output_size("same.png"), QSize(20, 20));
}

TEST_F(BatchTest, OutputFolderThatIsAFileFailsWithoutLeavingAnything) {
    write_sample_image(sources / "a.png", 20, 20);
    std::ofstream(outputs / "plain-file", std::ios::binary) << "x";
    add_files({sources / "a.png"});
    // The output "folder" is a regular file.
    window->edtDir->setText(qt_path(outputs / "plain-file"));
    set_percent("50", "50");
    run_batch();
    ASSERT_EQ(sink.messages.size(), 1u);
    // The prefix appears twice because the row's own error text already starts with it.
    EXPECT_EQ(sink.messages[0].text.rfind("错误：错误：", 0), 0u) << sink.messages[0].text;
    // Only the pre-existing file remains, so the failed run created nothing.
    EXPECT_EQ(output_files(), std::vector<fs::path>{outputs / "plain-file"});
    EXPECT_EQ(statuses(), QStringList{"失败"});
}

TEST_F(BatchTest, ProgressShowsInTheStatusStripAndTheListFollowsTheRows) {
    const int total = 40;
    add_files(sources_named(total, 64));
    // At minimum size fewer rows are visible than the run has, so the list has to scroll to follow
    // them.
    window->resize(window->minimumSize());  // fewer rows fit than the run has
    window->edtDir->setText(qt_path(outputs));
    set_percent("50", "50");
    bool strip_shown = false;
    QObject::connect(
        window->pbRunProgress, &QProgressBar::valueChanged, window.get(), [&](int value) {
            // Records whether the strip and the stop button are visible once progress first moves
            // past 0.
            if (value == 0 || strip_shown) return;
            strip_shown = window->pnlBatch->isVisible() && window->btnStop->isVisible();
        });
    // Workers finish in any order: the row told last is the one the list follows.
    int last_told = -1;
    // Each row says so while it is worked on.
    std::set<int> marked_working;
    QObject::connect(
        window->imageList, &QAbstractItemModel::dataChanged, window.get(),
        [&](const QModelIndex& top_left, const QModelIndex&) {
            // Keeps the row of the most recent change, whichever worker reported it.
            last_told = top_left.row();
            if (window->imageList->entry(top_left.row()).status == "正在处理…")
                marked_working.insert(top_left.row());
        });
    EXPECT_TRUE(window->pnlBatch->isHidden());
    // Scrolled to the right, the list stays there while it follows the rows.
    QScrollBar* across = window->ListView1->horizontalScrollBar();
    // Scrolled fully to the right; after the run the offset must be unchanged, so following rows
    // only scrolls vertically.
    across->setValue(across->maximum());
    const int scrolled = across->value();
    run_batch();
    EXPECT_GT(scrolled, 0);
    EXPECT_EQ(across->value(), scrolled);
    EXPECT_EQ(marked_working.size(), static_cast<std::size_t>(total));
    EXPECT_EQ(statuses(), QStringList(total, "已完成"));
    // The strip then offers the output folder.
    EXPECT_TRUE(window->btnOpenOutput->isVisible());
    EXPECT_TRUE(window->btnStop->isHidden());
    QTest::mouseClick(window->btnOpenOutput, Qt::LeftButton);
    EXPECT_EQ(opened_urls, std::vector<std::string>{qt_path(outputs).toStdString()});

    EXPECT_TRUE(strip_shown);
    // 40 images at 100 each gives 4000, and the bar ends full.
    EXPECT_EQ(window->pbRunProgress->maximum(), total * 100);
    EXPECT_EQ(window->pbRunProgress->value(), total * 100);
    EXPECT_EQ(window->lbBatchCount->text(), QStringLiteral("40 / 40"));
    // The row done last is in view.
    ASSERT_GE(last_told, 0);
    // The last row reported lies inside the viewport's height.
    const int last_row_top = window->ListView1->rowViewportPosition(last_told);
    EXPECT_GE(last_row_top, 0);
    EXPECT_LT(last_row_top, window->ListView1->viewport()->height());
}

TEST_F(BatchTest, StopAbandonsTheImagesInProgressAndSummarisesWhatWasLeft) {
    const std::vector<std::pair<const char*, std::function<void(TfrmMain&)>>> ways = {
        {"stop button", [](TfrmMain& w) { QTest::mouseClick(w.btnStop, Qt::LeftButton); }},
        {"Esc", [](TfrmMain& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
    };
    const int total = more_than_the_workers();
    const std::vector<fs::path> files = sources_named(total, 400);
    for (const auto& [way, press] : ways) {
        SCOPED_TRACE(way);
        // The outputs of the previous way are removed so each way starts with an empty folder;
        // add_files replaces the list.
        for (const fs::path& file : output_files()) fs::remove(file);
        add_files(files);
        window->edtDir->setText(qt_path(outputs));
        set_percent("50", "50");
        // HEIC's encoder keeps each image in progress long enough that the stop, taken on
        // the window's thread after the first one is done, lands before the last one
        // starts, however fast the build decodes and redraws.
        window->cmbFormat->setCurrentIndex(window->cmbFormat->findText("HEIC"));
        sink.messages.clear();
        bool said_at_once = false;
        on_first_done([&, press = press] {
            press(*window);
            // Before any image in progress has given up.
            said_at_once = window->lbBatchFile->text() == "正在停止…" &&
                           !window->btnStop->isEnabled() && window->batch_running();
        });
        run_batch();

        EXPECT_TRUE(said_at_once);
        const QStringList rows = statuses();
        const int written = static_cast<int>(rows.count("已完成"));
        // Each row is either done or pending, never skipped or failed.
        EXPECT_EQ(written + rows.count("未完成"), total);
        EXPECT_GE(written, 1);
        EXPECT_LT(written, total);
        EXPECT_EQ(
            sink.messages,
            (std::vector<RecordedMessage>{
                {MessageKind::Info, "提示",
                 summary(written, "已停止，" + std::to_string(total - written) + " 张未处理")}}));
        // Every file there is whole and belongs to a row marked done.
        EXPECT_EQ(output_files().size(), static_cast<std::size_t>(written));
        for (const fs::path& output : output_files()) {
            // Each output decodes to 400 at 50%, so no half-written file is left behind.
            EXPECT_EQ(output_size(output.filename().string()), QSize(200, 200));
        }
    }
}

TEST_F(BatchTest, ClosingDuringARunAsksThenStopsAndClosesOrGoesOn) {
    add_files(sources_named(more_than_the_workers(), 400));
    window->edtDir->setText(qt_path(outputs));
    set_percent("50", "50");
    const std::string question = "图片正在处理中。停止处理并关闭窗口吗？\n选择“否”继续处理。";

    // No: the run goes on to its end and the window stays.
    click_batch();
    ASSERT_TRUE(window->batch_running());
    sink.answer_no_next();
    // close() returns false because the close is refused when the question is answered No.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    wait_for_run_end();
    // The question is the first box, before the run's summary.
    EXPECT_EQ(sink.messages.front(), (RecordedMessage{MessageKind::Question, "提示", question}));
    EXPECT_EQ(statuses().count("已完成"), statuses().size());
    EXPECT_TRUE(window->isVisible());

    // Yes: the run stops and the window closes.
    for (const fs::path& output : output_files()) fs::remove(output);
    sink.messages.clear();
    click_batch();
    ASSERT_TRUE(window->batch_running());
    sink.answer_yes_next();
    // Even after Yes, close() first returns false; the window hides later, once the run has wound
    // down.
    EXPECT_FALSE(window->close());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 60000));

    EXPECT_FALSE(window->batch_running());
    // The question, and no summary for a run the user ended.
    EXPECT_EQ(sink.messages,
              (std::vector<RecordedMessage>{{MessageKind::Question, "提示", question}}));
    const QStringList rows = statuses();
    EXPECT_EQ(output_files().size(), static_cast<std::size_t>(rows.count("已完成")));
    // At least one pending row shows that the stop cut the run short.
    EXPECT_GE(rows.count("未完成"), 1);
}

TEST_F(BatchTest, EnterInASizeFieldOrOnTheStartButtonStartsTheRun) {
    write_sample_image(sources / "a.png", 20, 20);
    add_files({sources / "a.png"});
    window->edtDir->setText(qt_path(outputs));
    set_percent("50", "50");
    const std::vector<std::pair<const char*, QWidget*>> places = {
        {"percent field", window->edtHeight_1}, {"start button", window->btnBatch}};
    for (const auto& [place, widget] : places) {
        SCOPED_TRACE(place);
        sink.messages.clear();
        widget->setFocus();
        // Return pressed in the percent field or on the focused start button starts a run.
        QTest::keyClick(widget, Qt::Key_Return);
        wait_for_run_end();
        // Each run shows exactly one box.
        EXPECT_EQ(sink.messages.size(), 1u);
    }
    // The second found it done.
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{summary(0, "已跳过 1 张（输出文件夹中已有同名文件）")});
    EXPECT_EQ(output_files(), std::vector<fs::path>{outputs / "a.png"});
}

}  // namespace
}  // namespace pixmerle::ui
