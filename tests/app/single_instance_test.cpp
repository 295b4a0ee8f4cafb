#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QTest>
#include <algorithm>
#include <fstream>
#include <functional>
#include <vector>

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

// A config.ini that cannot be read (a folder, a FIFO, a link to a device) does not stop
// the window: it starts with the defaults, says why in one warning box (the presets do not
// read the file again), and leaves the file as it is.
TEST(UnreadableSettings, TheWindowStartsWithDefaultsAndSaysWhyInOneBox) {
    const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> kinds = {
        {"folder", [](const fs::path& file) { fs::create_directory(file); }},
        {"fifo", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        {"link to /dev/zero",
         [](const fs::path& file) { fs::create_symlink("/dev/zero", file); }},
    };
    for (const auto& [kind, make] : kinds) {
        SCOPED_TRACE(kind);
        ProgramCopy copy;
        const fs::path settings = copy.folder() / "config.ini";
        make(settings);
        QProcess window;
        const fs::path log = copy.folder() / "boxes.log";
        copy.start(window, log);
        ASSERT_TRUE(window.waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor([&] { return copy.lock_is_held() && fs::exists(log); }, 30000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return read_text(log).ends_with("\n"); }, 30000));
        QTest::qWait(500);  // time for a second box, were there one
        EXPECT_EQ(window.state(), QProcess::Running);
        const std::string boxes = read_text(log);
        EXPECT_NE(boxes.find("无法读取设置文件，本次使用默认设置启动，该文件保持不变。"),
                  std::string::npos)
            << boxes;
        EXPECT_NE(boxes.find(settings.string()), std::string::npos) << boxes;
        EXPECT_EQ(std::count(boxes.begin(), boxes.end(), '\n'), 1) << boxes;
        EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(settings)));
        window.kill();
        window.waitForFinished();
    }
}

// A termination signal while the start-up's box is open ends the program with its status;
// the window never comes.
TEST(UnreadableSettings, ASignalWhileTheStartUpBoxIsOpenEndsTheProgram) {
    qputenv("PIXMERLE_TEST_BOXES_STAY_OPEN", "1");
    for (const auto& [signal, status] : {std::pair{SIGTERM, 143}, {SIGINT, 130}, {SIGHUP, 129}}) {
        SCOPED_TRACE(signal);
        ProgramCopy copy;
        fs::create_directory(copy.folder() / "config.ini");
        QProcess window;
        const fs::path log = copy.folder() / "boxes.log";
        copy.start(window, log);
        ASSERT_TRUE(window.waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor([&] { return read_text(log).ends_with("\n"); }, 30000));
        ::kill(static_cast<pid_t>(window.processId()), signal);
        EXPECT_TRUE(window.waitForFinished(10000));
        EXPECT_EQ(window.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(window.exitCode(), status);
        window.kill();
        window.waitForFinished();
    }
    qunsetenv("PIXMERLE_TEST_BOXES_STAY_OPEN");
}

}  // namespace
}  // namespace pixmerle::app_test
