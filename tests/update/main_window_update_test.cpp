// The update feature attached to the real main window.
#include "update/main_window_update.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "common/settings_file.h"
#include "support/recording_sink.h"
#include "ui/sample_images.h"
#include "ui/scripted_file_dialogs.h"
#include "ui/window/main_window.h"
#include "update/local_http_server.h"
#include "update/new_version_event.h"
#include "update/update_texts.h"

namespace pixmerle::update {
namespace {

namespace fs = std::filesystem;

class MainWindowUpdateTest : public ::testing::Test {
  protected:
    // The window is built over the temporary folder but not shown, so a test can place files there
    // before show_window triggers the agent's start-up work.
    MainWindowUpdateTest() {
        dm.DataModuleCreate(program_folder() / "pixmerle");
        window = std::make_unique<ui::TfrmMain>(ui::MainWindowServices{
            dm, dialogs, "https://pixmerle.example.org/", [](const std::string&) {}});
        // Both hooks only record: starting the updater appends the file to `started` and
        // termination bumps a counter, so no process is launched and the test program keeps
        // running.
        attach_update_agent(
            *window, {.app_folder = dm.AppPath,
                      .publisher_key = publisher.public_key,
                      .start_updater = [this](const fs::path& file) { started.push_back(file); },
                      .terminate_application = [this] { ++terminations; }});
    }

    void show_window() {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    fs::path program_folder() const { return fs::path(folder.path().toStdString()); }
    // The download target: the accepted-notice test expects exactly this path to be started, and
    // the leftover test expects a file here to be deleted once the window is shown.
    fs::path updater_file() const { return program_folder() / "tessivaupdate.exe"; }

    QTemporaryDir folder;
    // A fresh pair per test: the agent trusts its public key, and the accepted-notice test signs
    // the served updater with its secret key.
    KeyPair publisher = generate_key_pair();
    RecordingSink sink;
    ui::ScriptedFileDialogs dialogs;
    TDM dm;
    std::unique_ptr<ui::TfrmMain> window;
    testing::LocalHttpServer server;
    std::vector<fs::path> started;
    int terminations = 0;
};

// The leftover must be gone only after showing, so removal is tied to the window being shown
// rather than to construction or attachment.
TEST_F(MainWindowUpdateTest, LeftoverUpdaterIsGoneOnceTheWindowIsShown) {
    std::ofstream(updater_file()) << "left by the last update";
    show_window();
    EXPECT_FALSE(fs::exists(updater_file()));
}

// The served body is "new version" repeated 100 times (1100 bytes) followed by a trailer signed
// with the publisher's secret key, announced with Content-Length.
TEST_F(MainWindowUpdateTest, AcceptedNoticeDownloadsIntoTheStatusStripAndStartsTheUpdater) {
    show_window();
    QByteArray updater = QByteArray("new version").repeated(100);
    const auto* bytes = reinterpret_cast<const unsigned char*>(updater.constData());
    const std::vector<unsigned char> trailer =
        make_trailer({bytes, static_cast<std::size_t>(updater.size())}, publisher.secret_key);
    updater.append(reinterpret_cast<const char*>(trailer.data()),
                   static_cast<qsizetype>(trailer.size()));
    server.reply_with(testing::reply_with_length(updater));
    // Records whether the update strip was visible at any progress change, since it is hidden
    // again by the time the checks run.
    bool strip_seen = false;
    QObject::connect(window->ProgressBar1, &QProgressBar::valueChanged,
                     [&] { strip_seen = strip_seen || window->pnlUpdate->isVisible(); });

    // Without this the recorded question would be answered No, as in the run test below.
    sink.answer_yes_next();
    post_update_notice(*window, "1" + server.url("/updater").toString());
    // Delivers the notice now; the question, the whole download and the updater start all happen
    // inside this call, the client's nested loop also serving the local server.
    QCoreApplication::sendPostedEvents(window.get());

    EXPECT_EQ(sink.texts(), std::vector<std::string>{kAskUpdate});
    EXPECT_TRUE(strip_seen);
    EXPECT_FALSE(window->pnlUpdate->isVisible());
    // The bar's range is the full file including the trailer, e.g. 1100 + kTrailerBytes.
    EXPECT_EQ(window->ProgressBar1->maximum(), updater.size());
    EXPECT_EQ(window->ProgressBar1->value(), updater.size());
    EXPECT_EQ(started, std::vector<fs::path>{updater_file()});
    // One termination after starting the updater, so the program would end to let the update
    // proceed.
    EXPECT_EQ(terminations, 1);
}

TEST_F(MainWindowUpdateTest, NoticeDuringARunWaitsForItsEnd) {
    show_window();
    QTemporaryDir images;
    const fs::path dir = images.path().toStdString();
    QStringList files;
    for (int i = 0; i < 8; ++i) {
        const QString file =
            QString::fromStdString((dir / ("p" + std::to_string(i) + ".png")).string());
        ui::write_sample_image(file.toStdString(), 300, 300);
        files << file;
    }
    dialogs.file_answers.push_back(files);
    QTest::mouseClick(window->btnAdd, Qt::LeftButton);
    // The output folder is typed straight into the field instead of going through a folder dialog.
    window->edtDir->setText(QString::fromStdString((program_folder()).string()));
    window->edtWidth_1->setText("50");
    window->edtHeight_1->setText("50");
    QTest::mouseClick(window->btnBatch, Qt::LeftButton);
    // Eight 300×300 images keep the run going, so the notice below arrives mid-run.
    ASSERT_TRUE(window->batch_running());
    post_update_notice(*window, "1" + server.url("/updater").toString());
    QCoreApplication::sendPostedEvents(window.get());
    EXPECT_TRUE(sink.messages.empty());  // no question while the run goes on

    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->batch_running(); }, 60000));
    // No yes was queued, so the question is answered No.
    ASSERT_EQ(sink.messages.size(), 2u);
    EXPECT_EQ(sink.messages[0].kind, MessageKind::Info);  // the run's summary first
    EXPECT_EQ(sink.messages[1].text, kAskUpdate);         // then the notice (answered No)
    // Declining sends no request to the server.
    EXPECT_TRUE(server.requests.empty());
}

TEST_F(MainWindowUpdateTest, NoRunStartsDuringADownload) {
    show_window();
    // Only a head announcing 5000 bytes, then silence with the connection held open, so the
    // download stalls until it is ended.
    server.reply_with({{testing::http_head("200 OK", {"Content-Length: 5000"})}, 0, false});
    bool start_enabled = true;
    bool add_enabled = true;
    // Fires at 100 ms inside the nested loop of the stalled download, while the notice is still
    // being handled.
    QTimer::singleShot(100, window.get(), [&] {
        start_enabled = window->btnBatch->isEnabled();
        add_enabled = window->btnAdd->isEnabled();
        // Calling the handler directly bypasses the disabled button; a run attempt showing its own
        // boxes would add a third message.
        window->btnBatchClick();        // not even the checks' boxes
        emit window->formDestroying();  // ends the transfer, as the program's end does
    });
    post_update_notice(*window, "2" + server.url("/updater").toString());
    QCoreApplication::sendPostedEvents(window.get());

    EXPECT_FALSE(start_enabled);
    EXPECT_FALSE(add_enabled);
    // Just the mandatory notice and the failure caused by ending the transfer.
    ASSERT_EQ(sink.messages.size(), 2u);
    EXPECT_EQ(sink.messages[0].text, kMandatoryUpdate);
    EXPECT_TRUE(sink.messages[1].text.starts_with(kDownloadFailed));
    // Ending the download gives the run button back.
    EXPECT_TRUE(window->btnBatch->isEnabled());
    EXPECT_TRUE(started.empty());
}

}  // namespace
}  // namespace pixmerle::update
