#include <gtest/gtest.h>
#include <signal.h>

#include <QTest>
#include <algorithm>
#include <fstream>

#include "app/program_copy.h"

namespace pixmerle::app_test {
namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SingleInstance : public ::testing::Test {
  protected:
    void TearDown() override {
        if (first.state() != QProcess::NotRunning) {
            first.kill();
            first.waitForFinished();
        }
    }

    // Starts the first copy and waits until it owns the lock and shows its window.
    void start_first() {
        copy.start(first, copy.folder() / "first.log");
        ASSERT_TRUE(first.waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor([&] { return copy.lock_is_held(); }, 30000));
    }

    ProgramCopy copy;
    QProcess first;
};

TEST_F(SingleInstance, SecondCopyShowsTheNoticeAndEndsWhileTheFirstRunsOn) {
    start_first();
    QProcess second;
    copy.start(second, copy.folder() / "second.log");
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(read_text(copy.folder() / "second.log"), "提示\t应用程序已经运行。 \n");
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_TRUE(copy.lock_is_held());
    EXPECT_FALSE(fs::exists(copy.folder() / "first.log"));  // the first showed nothing
    EXPECT_FALSE(fs::exists(copy.folder() / "config.ini"));
}

TEST_F(SingleInstance, SecondCopyWithFilesHandsThemOverInsteadOfTheNotice) {
    start_first();
    const fs::path image = copy.folder() / "photo.png";
    std::ofstream(image, std::ios::binary) << "x";
    QProcess second;
    // Qt's own options are not options of this program: they change nothing.
    copy.start(second, copy.folder() / "second.log", QStringLiteral("offscreen"),
               {QStringLiteral("-reverse"), QString::fromStdString(image.string())});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(fs::exists(copy.folder() / "second.log"));
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_FALSE(fs::exists(copy.folder() / "first.log"));
}

TEST_F(SingleInstance, KilledCopyDoesNotBlockTheNextStart) {
    start_first();
    ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
    ASSERT_TRUE(first.waitForFinished(30000));
    ASSERT_FALSE(copy.lock_is_held());

    QProcess next;
    copy.start(next, copy.folder() / "next.log");
    ASSERT_TRUE(QTest::qWaitFor([&] { return copy.lock_is_held(); }, 30000));
    EXPECT_EQ(next.state(), QProcess::Running);
    EXPECT_FALSE(fs::exists(copy.folder() / "next.log"));
    next.kill();
    next.waitForFinished();
}

// A config.ini that cannot be read (here a folder) does not stop the window: it starts with
// the defaults, says why in one warning box, and leaves the file as it is.
TEST(UnreadableSettings, TheWindowStartsWithDefaultsAndSaysWhy) {
    ProgramCopy copy;
    const fs::path settings = copy.folder() / "config.ini";
    fs::create_directory(settings);
    QProcess window;
    const fs::path log = copy.folder() / "boxes.log";
    copy.start(window, log);
    ASSERT_TRUE(window.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return copy.lock_is_held() && fs::exists(log); }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return read_text(log).ends_with("\n"); }, 30000));
    EXPECT_EQ(window.state(), QProcess::Running);
    const std::string boxes = read_text(log);
    EXPECT_NE(boxes.find("无法读取设置文件，本次使用默认设置启动，该文件保持不变。"),
              std::string::npos)
        << boxes;
    EXPECT_NE(boxes.find(settings.string()), std::string::npos) << boxes;
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), '\n'), 1) << boxes;
    EXPECT_TRUE(fs::is_directory(settings));
    window.kill();
    window.waitForFinished();
}

}  // namespace
}  // namespace pixmerle::app_test
