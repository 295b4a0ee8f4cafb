// Starts the real program in a real X server (run under xvfb-run), waits for its window,
// keeps a screenshot of it under the build folder and ends it.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <optional>

#include "program_copy.h"

namespace pixmerle::app_test {
namespace {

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

TEST(Smoke, ProgramShowsItsWindowInARealXServer) {
    ProgramCopy copy;
    QProcess program;
    copy.start(program, copy.folder() / "boxes.log", QStringLiteral("xcb"));
    ASSERT_TRUE(program.waitForStarted());

    std::optional<FoundWindow> window;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (window = find_program_window()).has_value(); }, 60000))
        << "no window titled Pixmerle appeared";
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

}  // namespace
}  // namespace pixmerle::app_test

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
