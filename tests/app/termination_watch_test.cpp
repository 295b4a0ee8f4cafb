// The window's answer to the termination signals: inside the event loop, the hidden
// temporary files not yet published go, then every loop ends with 128 + the signal's
// number; the real program does so for each of the three signals.
#include "app/termination_watch.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "app/program_copy.h"
#include "platform/file_publish.h"
#include "support/scratch_folder.h"

namespace pixmerle::app {
namespace {

namespace fs = std::filesystem;

// The temporary files of the output "out.png" in `folder` (the folder's journal aside).
std::size_t names_in(const fs::path& folder) {
    std::size_t names = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        names += entry.path().filename().string().find("out.png") != std::string::npos;
    return names;
}

// Once per process: after it, no file may be published any more.
TEST(TerminationWatch, RemovesUnpublishedFilesThenEndsTheLoopsWithTheSignalsStatus) {
    const testing::ScratchFolder folder;
    PublishingFile pending(folder.path() / "out.png", PublishMode::NeverReplace, std::nullopt,
                           TemporaryKind::Hidden);
    pending.write("x", 1);
    ASSERT_EQ(names_in(folder.path()), 1u);

    TerminationWatch watch;
    QTimer::singleShot(0, [] { ::kill(::getpid(), SIGTERM); });
    QTimer::singleShot(10000, [] { QCoreApplication::exit(-1); });  // a watch that failed
    // Inside a nested loop, as a message box would run one.
    int nested_status = 0;
    QTimer::singleShot(0, [&] {
        QEventLoop box;
        nested_status = box.exec();
    });
    EXPECT_EQ(QCoreApplication::exec(), 143);
    EXPECT_EQ(nested_status, 143);
    EXPECT_EQ(names_in(folder.path()), 0u);
}

TEST(TerminationWatch, TheProgramEndsOnEachSignalWithItsStatus) {
    // SIGTERM's status is the in-process test's.
    for (const auto& [signal, status] : {std::pair{SIGINT, 130}, {SIGHUP, 129}}) {
        SCOPED_TRACE(signal);
        app_test::ProgramCopy copy;
        QProcess program;
        copy.start(program, copy.folder() / "boxes.log");
        ASSERT_TRUE(program.waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor([&] { return copy.lock_is_held(); }, 30000));
        ::kill(static_cast<pid_t>(program.processId()), signal);
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), status);
    }
}

}  // namespace
}  // namespace pixmerle::app
