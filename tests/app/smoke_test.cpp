// Starts the real program in a real X server (run under xvfb-run): waits for its window,
// keeps a screenshot of it under the build folder and ends it; then starts it with files
// or folders on its command line, hands it more from a second start and runs a batch
// through real clicks and keys (xdotool); and stops a run with Esc.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/program_copy.h"

namespace pixmerle::app_test {
namespace {

namespace fs = std::filesystem;

struct FoundWindow {
    WId id;
    QSize size;
};

// The program's top-level window as xwininfo lists it: `0x... "Pixmerle": (...) 1159x663+...`.
std::optional<FoundWindow> find_program_window() {
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    if (!xwininfo.waitForFinished(10000)) return std::nullopt;
    static const QRegularExpression line(
        QStringLiteral(R"((0x[0-9a-f]+) "Pixmerle": \([^)]*\)\s+(\d+)x(\d+)\+)"));
    const QRegularExpressionMatch match =
        line.match(QString::fromUtf8(xwininfo.readAllStandardOutput()));
    if (!match.hasMatch()) return std::nullopt;
    return FoundWindow{static_cast<WId>(match.captured(1).toULongLong(nullptr, 16)),
                       QSize(match.captured(2).toInt(), match.captured(3).toInt())};
}

std::optional<FoundWindow> wait_for_program_window() {
    std::optional<FoundWindow> window;
    (void)QTest::qWaitFor([&] { return (window = find_program_window()).has_value(); }, 60000);
    return window;
}

// Runs xdotool with `arguments`; true when it succeeded.
bool xdotool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    return tool.waitForFinished(10000) && tool.exitCode() == 0;
}

// A real click at `at` in the window, then the keys of `text` typed where the focus is.
bool click(const FoundWindow& window, QPoint at, const QString& text = QString()) {
    QStringList arguments{QStringLiteral("mousemove"), QStringLiteral("--window"),
                          QString::number(window.id),  QString::number(at.x()),
                          QString::number(at.y()),     QStringLiteral("click"),
                          QStringLiteral("1")};
    if (!text.isEmpty()) arguments << QStringLiteral("type") << text;
    return xdotool(arguments);
}

std::string read_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Smoke, ProgramShowsItsWindowInARealXServer) {
    ProgramCopy copy;
    QProcess program;
    copy.start(program, copy.folder() / "boxes.log", QStringLiteral("xcb"));
    ASSERT_TRUE(program.waitForStarted());

    const std::optional<FoundWindow> window = wait_for_program_window();
    ASSERT_TRUE(window) << "no window titled Pixmerle appeared";
    EXPECT_EQ(window->size, QSize(1159, 663));

    // Wait until the window has painted: the left panel's own colour shows at (5, 300).
    QImage shot;
    const bool painted = QTest::qWaitFor(
        [&] {
            shot = QGuiApplication::primaryScreen()->grabWindow(window->id).toImage();
            return shot.size() == window->size &&
                   shot.pixelColor(5, 300) == QColor(0xFA, 0xFA, 0xFA);
        },
        30000);
    ASSERT_TRUE(painted);
    // The status strip's colour and the list's white area are there too.
    EXPECT_EQ(shot.pixelColor(600, 650), QColor(0xF6, 0xF6, 0xF6));
    QDir().mkpath(QStringLiteral(PIXMERLE_SCREENSHOT_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(PIXMERLE_SCREENSHOT_DIR "/window-start.png")));
    EXPECT_EQ(program.state(), QProcess::Running);
    EXPECT_FALSE(std::filesystem::exists(copy.folder() / "boxes.log"));

    program.terminate();
    EXPECT_TRUE(program.waitForFinished(30000));
}

// Sources to make under photos/, what the first start and a second one (handed over to
// the first's window) name on their command lines, relative to photos/, and what the run
// at 50 % writes under out/.
struct HandedSources {
    std::vector<fs::path> images;
    std::vector<std::string> first_start;
    std::vector<std::string> second_start;
    std::vector<fs::path> outputs;
};

void resize_through_real_clicks(const HandedSources& given) {
    ProgramCopy copy;
    const fs::path sources = copy.folder() / "photos";
    const fs::path outputs = copy.folder() / "out";
    fs::create_directories(outputs);
    for (const fs::path& name : given.images) {
        fs::create_directories((sources / name).parent_path());
        QImage image(240, 160, QImage::Format_RGB32);
        image.fill(QColor(30, 120, 200));
        ASSERT_TRUE(image.save(QString::fromStdString((sources / name).string())));
    }
    std::ofstream(copy.folder() / "config.ini") << "[cfg]\noutputdir=" << outputs.string() << "\n";
    const fs::path log = copy.folder() / "boxes.log";
    const auto arguments = [&](const std::vector<std::string>& names) {
        QStringList list;
        for (const std::string& name : names)
            list << QString::fromStdString(sources.string() + "/" + name);
        return list;
    };

    QProcess program;
    copy.start(program, log, QStringLiteral("xcb"), arguments(given.first_start));
    ASSERT_TRUE(program.waitForStarted());
    const std::optional<FoundWindow> window = wait_for_program_window();
    ASSERT_TRUE(window) << "no window titled Pixmerle appeared";

    // "Open with" (or a file manager's menu) while the window runs: handed over, no box.
    QProcess second;
    copy.start(second, log, QStringLiteral("xcb"), arguments(given.second_start));
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(fs::exists(log));

    // 50 % in both percentage fields of the first page, then the start button.
    QTest::qWait(500);
    ASSERT_TRUE(click(*window, {415, 516}, QStringLiteral("50")));
    ASSERT_TRUE(click(*window, {415, 553}, QStringLiteral("50")));
    ASSERT_TRUE(click(*window, {142, 572}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(log); }, 60000)) << "no summary box";
    QTest::qWait(200);
    const std::string summary =
        "提示\t已成功修改 " + std::to_string(given.outputs.size()) + " 张图片的大小";
    EXPECT_EQ(read_text(log).rfind(summary, 0), 0u) << read_text(log);
    for (const fs::path& name : given.outputs) {
        const QImage written(QString::fromStdString((outputs / name).string()));
        EXPECT_EQ(written.size(), QSize(120, 80)) << name;
    }
    program.terminate();
    EXPECT_TRUE(program.waitForFinished(30000));
}

TEST(Smoke, FilesOnTheCommandLineAndFromASecondStartAreResizedThroughRealClicks) {
    resize_through_real_clicks({.images = {"a.png", "b.png", "c.png"},
                                .first_start = {"a.png", "b.png"},
                                .second_start = {"c.png"},
                                .outputs = {"a.png", "b.png", "c.png"}});
}

// A folder (as a file manager's menu passes it, or typed with a trailing slash) is added
// with every image under it, and its tree is kept under the output folder.
TEST(Smoke, FoldersOnTheCommandLineAndFromASecondStartKeepTheirTree) {
    resize_through_real_clicks({.images = {"album/2024/a.png", "album/b.png", "more/deep/c.png"},
                                .first_start = {"album/"},
                                .second_start = {"more"},
                                .outputs = {"album/2024/a.png", "album/b.png", "more/deep/c.png"}});
}

// Esc during one long image: the run stops within the image, the summary says what was
// left, and nothing (hidden files included) is left in the output folder.
TEST(Smoke, EscStopsARunInsideItsImageAndLeavesNothing) {
    ProgramCopy copy;
    const fs::path outputs = copy.folder() / "out";
    fs::create_directories(outputs);
    const fs::path large = copy.folder() / "large.png";
    QImage image(600, 600, QImage::Format_RGB32);
    image.fill(QColor(200, 120, 30));
    ASSERT_TRUE(image.save(QString::fromStdString(large.string())));
    std::ofstream(copy.folder() / "config.ini") << "[cfg]\noutputdir=" << outputs.string() << "\n";
    const fs::path log = copy.folder() / "boxes.log";

    QProcess program;
    copy.start(program, log, QStringLiteral("xcb"), {QString::fromStdString(large.string())});
    ASSERT_TRUE(program.waitForStarted());
    const std::optional<FoundWindow> window = wait_for_program_window();
    ASSERT_TRUE(window) << "no window titled Pixmerle appeared";

    // 1000 % (6000 x 6000), start, then Esc while the image is drawn.
    QTest::qWait(500);
    ASSERT_TRUE(click(*window, {415, 516}, QStringLiteral("1000")));
    ASSERT_TRUE(click(*window, {415, 553}, QStringLiteral("1000")));
    ASSERT_TRUE(click(*window, {142, 572}));
    QTest::qWait(300);
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("--window"),
                         QString::number(window->id), QStringLiteral("Escape")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(log); }, 60000)) << "no summary box";
    QTest::qWait(200);
    const std::string boxes = read_text(log);
    EXPECT_EQ(boxes.rfind("提示\t已成功修改 0 张图片的大小", 0), 0u) << boxes;
    EXPECT_NE(boxes.find("已停止，1 张未处理"), std::string::npos) << boxes;
    EXPECT_TRUE(fs::is_empty(outputs));
    program.terminate();
    EXPECT_TRUE(program.waitForFinished(30000));
}

}  // namespace
}  // namespace pixmerle::app_test

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
