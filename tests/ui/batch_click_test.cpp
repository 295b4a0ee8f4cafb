#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>

#include "batch/save_image.h"
#include "imaging/decode.h"
#include "sample_images.h"
#include "ui/image_list_model.h"
#include "window_fixture.h"

namespace pixmerle::ui {
namespace {

namespace fs = std::filesystem;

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
        dialogs.file_answers.push_back(paths);
        QTest::mouseClick(window->btnAdd, Qt::LeftButton);
    }
    void set_percent(const QString& width, const QString& height) {
        window->PageControl1->setCurrentIndex(0);
        window->edtWidth_1->setText(width);
        window->edtHeight_1->setText(height);
    }
    void click_batch() { QTest::mouseClick(window->btnBatch, Qt::LeftButton); }
    QStringList statuses() const {
        QStringList result;
        for (int row = 0; row < window->imageList->count(); ++row) {
            result << window->imageList->entry(row).status;
        }
        return result;
    }
    QSize output_size(const std::string& name) const {
        const Image image = decode_file(outputs / name);
        return {image.width, image.height};
    }
    std::vector<fs::path> output_files() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(outputs)) files.push_back(entry.path());
        return files;
    }
    // Runs `user_action` as an event of the loop the run lets through before its next
    // image, as a user's click or key would arrive.
    void on_first_written(std::function<void()> user_action) {
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(window->imageList, &QAbstractItemModel::dataChanged,
                                       window.get(), [this, connection, user_action] {
                                           QObject::disconnect(*connection);
                                           QTimer::singleShot(0, window.get(), user_action);
                                       });
    }
    std::string summary(int written) const {
        return batch_summary_text(written, window->edtDir->text().toStdString());
    }

    QTemporaryDir source_dir;
    QTemporaryDir output_dir;
    fs::path sources;
    fs::path outputs;
};

struct CheckStep {
    const char* what;
    std::function<void(TfrmMain&)> arrange;
    RecordedMessage expected;
};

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
             add_files({source});
             w.edtWidth_1->setText("0");
         },
         warning("宽度与高度的百分比数值不能为空。")},
        {"percent zero height",
         [](TfrmMain& w) {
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
             w.edtHeight_3->setText("0");
         },
         warning("高度不能为空。")},
        {"pasted text",
         [](TfrmMain& w) { w.edtHeight_3->setText("12a"); },
         {MessageKind::Error, "错误", "'12a' is not a valid integer value"}},
        {"beyond 32 bits",
         [](TfrmMain& w) { w.edtHeight_3->setText("2147483648"); },
         {MessageKind::Error, "错误", "'2147483648' is not a valid integer value"}},
    };
    for (const CheckStep& step : steps) {
        SCOPED_TRACE(step.what);
        step.arrange(*window);
        sink.messages.clear();
        click_batch();
        EXPECT_EQ(sink.messages, std::vector<RecordedMessage>{step.expected});
        EXPECT_TRUE(window->btnBatch->isEnabled());
    }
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

    bool disabled_during_run = false;
    QTimer::singleShot(0, window.get(), [&] {
        disabled_during_run = window->batch_running() && !window->btnBatch->isEnabled();
    });
    click_batch();

    EXPECT_TRUE(disabled_during_run);
    EXPECT_TRUE(window->btnBatch->isEnabled());
    EXPECT_EQ(sink.messages,
              (std::vector<RecordedMessage>{{MessageKind::Info, "提示", summary(4)}}));
    EXPECT_EQ(statuses(), QStringList({"已完成", "已完成", "已完成", "已完成"}));
    EXPECT_EQ(output_size("wide.png"), QSize(500, 350));
    EXPECT_EQ(output_size("photo.jpg"), QSize(960, 540));
    EXPECT_EQ(output_size("icon.bmp"), QSize(200, 50));
    EXPECT_EQ(output_size("anim.gif"), QSize(30, 20));
    for (const auto& [name, format] : {std::pair{"wide.png", ImageFormat::Png},
                                       {"photo.jpg", ImageFormat::Jpeg},
                                       {"icon.bmp", ImageFormat::Bmp},
                                       {"anim.gif", ImageFormat::Gif}}) {
        std::ifstream in(outputs / name, std::ios::binary);
        const std::vector<std::uint8_t> head(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(sniff_format(head), format) << name;
    }
}

TEST_F(BatchTest, RuleIsReadAfreshAndExistingNamesAreSkippedAndNotCounted) {
    for (const char* name : {"one.png", "two.png", "three.png"}) {
        write_sample_image(sources / name, 1920, 1080);
    }
    std::ofstream(outputs / "two.png", std::ios::binary) << "keep me";
    add_files({sources / "one.png", sources / "two.png", sources / "three.png"});
    window->edtDir->setText(qt_path(outputs));
    window->PageControl1->setCurrentIndex(2);
    window->edtWidth_3->setText("800");
    // After the first image the user switches to the height: the next image follows.
    on_first_written([&] {
        window->RadioButton5->setChecked(true);
        window->edtHeight_3->setText("300");
    });
    click_batch();

    EXPECT_EQ(sink.messages,
              (std::vector<RecordedMessage>{{MessageKind::Info, "提示", summary(2)}}));
    EXPECT_EQ(statuses(), QStringList({"已完成", "未完成", "已完成"}));
    EXPECT_EQ(output_size("one.png"), QSize(800, 450));
    EXPECT_EQ(output_size("three.png"), QSize(533, 300));
    std::ifstream kept(outputs / "two.png", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");

    // A second run over the same list finds every name taken.
    sink.messages.clear();
    click_batch();
    EXPECT_EQ(sink.messages,
              (std::vector<RecordedMessage>{{MessageKind::Info, "提示", summary(0)}}));
}

TEST_F(BatchTest, FailureEndsTheRunWithAnErrorBoxAndReenablesTheButton) {
    write_sample_image(sources / "good.png", 20, 20);
    std::ofstream(sources / "bad.png", std::ios::binary) << "garbage";
    write_sample_image(sources / "after.png", 20, 20);
    add_files({sources / "good.png", sources / "bad.png", sources / "after.png"});
    window->edtDir->setText(qt_path(outputs));
    set_percent("50", "50");
    click_batch();

    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(sink.messages[0].text.rfind("错误：", 0), 0u) << sink.messages[0].text;
    EXPECT_NE(sink.messages[0].text.find("bad.png"), std::string::npos) << sink.messages[0].text;
    EXPECT_EQ(statuses(), QStringList({"已完成", "未完成", "未完成"}));
    EXPECT_EQ(output_files(), std::vector<fs::path>{outputs / "good.png"});
    EXPECT_TRUE(window->btnBatch->isEnabled());
}

TEST_F(BatchTest, OutputFolderThatIsAFileFailsWithoutLeavingAnything) {
    write_sample_image(sources / "a.png", 20, 20);
    std::ofstream(outputs / "plain-file", std::ios::binary) << "x";
    add_files({sources / "a.png"});
    window->edtDir->setText(qt_path(outputs / "plain-file"));
    set_percent("50", "50");
    click_batch();
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text.rfind("错误：错误：", 0), 0u) << sink.messages[0].text;
    EXPECT_EQ(output_files(), std::vector<fs::path>{outputs / "plain-file"});
    EXPECT_EQ(statuses(), QStringList{"未完成"});
}

TEST_F(BatchTest, ReplacingTheListDuringARunEndsItInAnOrderlyError) {
    write_sample_image(sources / "a.png", 20, 20);
    write_sample_image(sources / "b.png", 20, 20);
    write_sample_image(sources / "c.png", 20, 20);
    add_files({sources / "a.png", sources / "b.png"});
    window->edtDir->setText(qt_path(outputs));
    set_percent("50", "50");
    // Once the first image is written, the user picks a new list.
    on_first_written([&] { add_files({sources / "c.png"}); });
    click_batch();

    EXPECT_EQ(sink.messages,
              (std::vector<RecordedMessage>{
                  {MessageKind::Error, "错误", "错误：图片列表已更改，批量修改已停止。"}}));
    EXPECT_EQ(statuses(), QStringList{"未完成"});
    EXPECT_EQ(output_files(), std::vector<fs::path>{outputs / "a.png"});
    EXPECT_TRUE(window->btnBatch->isEnabled());
}

TEST_F(BatchTest, ClosingDuringARunStopsAfterTheCurrentImageThenCloses) {
    write_sample_image(sources / "a.png", 20, 20);
    write_sample_image(sources / "b.png", 20, 20);
    add_files({sources / "a.png", sources / "b.png"});
    window->edtDir->setText(qt_path(outputs));
    set_percent("50", "50");
    bool closed_at_once = true;
    on_first_written([&] { closed_at_once = window->close(); });
    click_batch();

    EXPECT_FALSE(closed_at_once);
    EXPECT_TRUE(sink.messages.empty());  // no summary for a run the user ended
    EXPECT_EQ(statuses(), QStringList({"已完成", "未完成"}));
    EXPECT_EQ(output_files(), std::vector<fs::path>{outputs / "a.png"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }));
}

}  // namespace
}  // namespace pixmerle::ui
