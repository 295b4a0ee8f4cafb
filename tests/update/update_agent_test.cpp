// The update feature against a scripted local server, on a stand-in window that has only
// the download strip.
#include "update/update_agent.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "base/error.h"
#include "support/recording_sink.h"
#include "ui/window/busy_state.h"
#include "update/local_http_server.h"
#include "update/new_version_event.h"
#include "update/update_texts.h"

namespace pixmerle::update {
namespace {

namespace fs = std::filesystem;
using testing::LocalHttpServer;
using testing::ScriptedReply;

// Appends the trailer that make_trailer computes over the payload bytes, so the result is the
// payload unchanged followed by its signature trailer.
QByteArray with_trailer(const QByteArray& payload, const SecretKey& key) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(payload.constData());
    const std::vector<unsigned char> trailer =
        make_trailer({bytes, static_cast<std::size_t>(payload.size())}, key);
    return payload + QByteArray(reinterpret_cast<const char*>(trailer.data()),
                                static_cast<qsizetype>(trailer.size()));
}

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty array.
QByteArray read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return QByteArray::fromStdString(std::string(std::istreambuf_iterator<char>(in), {}));
}

// A failure text is the kDownloadFailed prefix directly followed by the reason, so tests can
// compare whole messages.
std::string download_error(const std::string& reason) {
    return std::string(kDownloadFailed) + reason;
}

// Counts the strip's appearances, so "never shown" can be told from "shown and hidden".
class ShowCounter : public QObject {
  public:
    // Filtering starts at construction, so Show events are counted from the moment the fixture
    // creates it.
    explicit ShowCounter(QWidget& widget) { widget.installEventFilter(this); }
    int shows = 0;

  protected:
    // Returns false so every event still reaches the widget; the bool comparison adds one per Show
    // event and zero otherwise.
    bool eventFilter(QObject*, QEvent* event) override {
        shows += event->type() == QEvent::Show;
        return false;
    }
};

class UpdateAgentTest : public ::testing::Test {
  protected:
    // The strip is hidden before the window is shown, so showing the window does not show the
    // strip and strip_shows starts at zero.
    UpdateAgentTest() {
        window.resize(600, 40);
        pnlUpdate->hide();
        window.show();
        use_agent(settings());
    }

    // The agent's settings as the tests use them: the test's key, recorders for starting
    // and terminating.
    UpdateSettings settings() {
        // Both time-outs are 10 s so the normal tests never hit them; the updater's bytes are read
        // at start time, capturing what the agent wrote before launching it.
        return {.app_folder = app_folder(),
                .publisher_key = publisher.public_key,
                .connect_timeout_ms = 10000,
                .read_timeout_ms = 10000,
                .start_updater =
                    [this](const fs::path& file) {
                        started.push_back(file);
                        started_bytes = read_bytes(file);
                    },
                .terminate_application = [this] { ++terminations; }};
    }

    // Replaces the agent with one of `with`, told that the window has been shown.
    void use_agent(UpdateSettings with) {
        // Deleting the null pointer on first use is a no-op.
        delete agent;
        agent = new UpdateAgent(window, {*pnlUpdate, *ProgressBar1}, std::move(with), busy);
        // FormShow is the step that removes a leftover updater file, unless notices are ignored,
        // as the last test and the package-build test show.
        agent->FormShow();
    }

    fs::path app_folder() const { return fs::path(folder.path().toStdString()); }
    fs::path updater_file() const { return app_folder() / "tessivaupdate.exe"; }

    // Posts the notice to the window and lets it be handled, download included.
    void notify(const QString& notice) {
        post_update_notice(window, notice);
        // Delivers the posted notice synchronously; the handler runs the whole download before
        // this returns, so each test checks results right after.
        QCoreApplication::sendPostedEvents(&window);
    }
    // The first character '2' marks a mandatory notice and '1' an optional one, followed by the
    // address.
    QString mandatory_notice(const QString& path = "/updater") {
        return "2" + server.url(path).toString();
    }

    // A failure means exactly two messages (the mandatory notice, then the failure with its
    // reason), nothing started, no file left behind and the strip hidden again.
    void expect_failed_without_start(const std::string& reason) {
        EXPECT_EQ(sink.texts(),
                  (std::vector<std::string>{kMandatoryUpdate, download_error(reason)}));
        EXPECT_TRUE(started.empty());
        EXPECT_EQ(terminations, 0);
        EXPECT_FALSE(fs::exists(updater_file()));
        EXPECT_TRUE(pnlUpdate->isHidden());
    }

    // A fresh key pair per test, whose public half goes into settings as the publisher key.
    KeyPair publisher = generate_key_pair();
    // The 24-byte script repeated 200 times gives a 4800-byte payload before the trailer.
    QByteArray payload = QByteArray("#!/bin/sh\necho updating\n").repeated(200);
    QTemporaryDir folder;
    RecordingSink sink;
    LocalHttpServer server;
    QWidget window;
    ui::BusyState busy;
    // Owned by the window, as is the progress bar by the strip.
    QWidget* pnlUpdate = new QWidget(&window);
    QProgressBar* ProgressBar1 = new QProgressBar(pnlUpdate);
    ShowCounter strip_shows{*pnlUpdate};
    UpdateAgent* agent = nullptr;
    std::vector<fs::path> started;
    QByteArray started_bytes;
    int terminations = 0;
};

TEST_F(UpdateAgentTest, SignedUpdaterIsSavedStartedAndEndsTheApplication) {
    const QByteArray updater = with_trailer(payload, publisher.secret_key);
    server.reply_with(testing::reply_with_length(updater));

    notify(mandatory_notice());

    EXPECT_EQ(sink.messages,
              (std::vector<RecordedMessage>{{MessageKind::Info, "提示", kMandatoryUpdate}}));
    ASSERT_EQ(server.requests.size(), 1u);
    const QByteArray& request = server.requests[0];
    EXPECT_TRUE(request.startsWith("GET /updater HTTP/1.1\r\n")) << request.toStdString();
    // The request must carry these header values exactly.
    EXPECT_TRUE(request.contains("\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)"));
    EXPECT_TRUE(request.contains(
        "\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"));

    EXPECT_EQ(started, std::vector<fs::path>{updater_file()});
    EXPECT_EQ(started_bytes, updater);
    EXPECT_EQ(terminations, 1);
    const fs::perms mode = fs::status(updater_file()).permissions();
    // Masking with perms::all drops special bits, so the saved updater must be exactly rwxr-xr-x.
    EXPECT_EQ(mode & fs::perms::all, fs::perms(0755));

    EXPECT_EQ(ProgressBar1->minimum(), 0);
    // With a Content-Length the bar spans 0 to the file size and ends full.
    EXPECT_EQ(ProgressBar1->maximum(), updater.size());
    EXPECT_EQ(ProgressBar1->value(), updater.size());
    // Exactly one Show proves the strip appeared during the download and was hidden afterwards.
    EXPECT_EQ(strip_shows.shows, 1);
    EXPECT_TRUE(pnlUpdate->isHidden());
}

TEST_F(UpdateAgentTest, UpdaterWithoutAnnouncedLengthShowsABusyBar) {
    const QByteArray updater = with_trailer(payload, publisher.secret_key);
    // Neither reply announces a length: one sends 1000-byte chunks, the other ends the body by
    // closing the connection.
    const std::vector<std::pair<const char*, ScriptedReply>> replies = {
        {"chunked", testing::reply_chunked(updater, 1000)},
        {"until close", testing::reply_until_close(updater)},
    };
    for (const auto& [what, reply] : replies) {
        SCOPED_TRACE(what);
        started.clear();
        started_bytes.clear();
        server.reply_with(reply);

        notify(mandatory_notice());

        EXPECT_EQ(started, std::vector<fs::path>{updater_file()});
        EXPECT_EQ(started_bytes, updater);
        EXPECT_EQ(ProgressBar1->minimum(), 0);
        // A range of 0 to 0 is the progress bar's busy state, since no total is known.
        EXPECT_EQ(ProgressBar1->maximum(), 0);
    }
    // Terminations are not reset between the two runs, so both downloads counted.
    EXPECT_EQ(terminations, 2);
}

TEST_F(UpdateAgentTest, UpdaterNotSignedByThePublisherIsDeletedAndNotStarted) {
    const KeyPair stranger = generate_key_pair();
    QByteArray tampered = with_trailer(payload, publisher.secret_key);
    // Changes one payload byte after signing, so the trailer no longer matches.
    tampered[5] = 'X';
    const std::vector<std::pair<const char*, QByteArray>> bodies = {
        {"unsigned", payload},
        {"signed by another key", with_trailer(payload, stranger.secret_key)},
        {"tampered", tampered},
    };
    for (const auto& [what, body] : bodies) {
        SCOPED_TRACE(what);
        sink.messages.clear();
        // An older updater of that name must not survive to be taken for this one.
        std::ofstream(updater_file()) << "older";
        server.reply_with(testing::reply_with_length(body));

        notify(mandatory_notice());

        // The older file must be gone too, because expect_failed_without_start checks the updater
        // does not exist.
        expect_failed_without_start(kNotSignedByPublisher);
    }
}

TEST_F(UpdateAgentTest, HttpFailuresShowTheStatusAndStartNothing) {
    const QByteArray signed_body = with_trailer(payload, publisher.secret_key);
    // Each failing status line is expected, verbatim, as the reason in the failure text.
    const std::vector<std::pair<QByteArray, std::string>> statuses = {
        {"302 Found", "HTTP/1.1 302 Found"},
        {"404 Not Found", "HTTP/1.1 404 Not Found"},
        {"500 Internal Server Error", "HTTP/1.1 500 Internal Server Error"},
    };
    for (const auto& [status, message] : statuses) {
        SCOPED_TRACE(message);
        sink.messages.clear();
        // The redirect points at a signed updater: it must still not be followed.
        server.reply_with(
            {{testing::http_head(status,
                                 {"Location: " + server.url("/signed").toEncoded(),
                                  "Content-Length: " + QByteArray::number(signed_body.size())}) +
              signed_body}});

        notify(mandatory_notice());

        expect_failed_without_start(message);
    }
    // One request per status proves the redirect's Location was never fetched.
    EXPECT_EQ(server.requests.size(), statuses.size());
}

TEST_F(UpdateAgentTest, StalledServerTimesOut) {
    UpdateSettings quick = settings();
    // 300 ms replaces the fixture's 10 s so the stall fails quickly.
    quick.read_timeout_ms = 300;
    use_agent(std::move(quick));
    const std::vector<std::pair<const char*, ScriptedReply>> stalls = {
        {"no answer at all", {{}, 0, false}},
        {"headers, then nothing",
         {{testing::http_head("200 OK", {"Content-Length: 5000"}) + "abc"}, 0, false}},
    };
    for (const auto& [what, stall] : stalls) {
        SCOPED_TRACE(what);
        sink.messages.clear();
        server.reply_with(stall);
        // Calling DownLoadUpdate directly skips the notice, so no mandatory-update message
        // precedes the failure.
        agent->DownLoadUpdate(server.url("/updater").toString());
        EXPECT_EQ(sink.texts(), std::vector<std::string>{download_error(kReadTimedOut)});
    }
    EXPECT_TRUE(started.empty());
}

// A byte now and then resets the read time-out; it does not keep the download alive.
TEST_F(UpdateAgentTest, ATricklingServerFailsAsTooSlow) {
    UpdateSettings quick = settings();
    // The agent must see at least 1024 bytes in each 400 ms window.
    quick.minimum_progress_bytes = 1024;
    quick.progress_window_ms = 400;
    use_agent(std::move(quick));
    // One byte every 50 ms for 40 bytes: a 400 ms window sees about 8 bytes, far under 1024, while
    // no gap comes near the 10 s read time-out.
    ScriptedReply trickle{{testing::http_head("200 OK", {"Content-Length: 5000"})}, 50, false};
    for (int i = 0; i < 40; ++i) trickle.parts.push_back("x");
    server.reply_with(trickle);

    notify(mandatory_notice());

    expect_failed_without_start(kReadTimedOut);
}

TEST_F(UpdateAgentTest, ABodyCutShortByTheServerIsAnIncompleteDownload) {
    const QByteArray signed_file = with_trailer(payload, publisher.secret_key);
    ScriptedReply chunks_without_end = testing::reply_chunked(signed_file, 1000);
    // Keeps only the first half of the scripted parts, so the chunked body never reaches its end.
    chunks_without_end.parts.resize(chunks_without_end.parts.size() / 2);
    const std::vector<std::pair<const char*, ScriptedReply>> cut_short = {
        {"half the announced length",
         {{testing::http_head("200 OK",
                              {"Content-Length: " + QByteArray::number(signed_file.size())}) +
           signed_file.left(signed_file.size() / 2)}}},
        {"chunks without their end", chunks_without_end},
    };
    for (const auto& [what, reply] : cut_short) {
        SCOPED_TRACE(what);
        sink.messages.clear();
        server.reply_with(reply);
        notify(mandatory_notice());
        expect_failed_without_start(kDownloadCutShort);
    }
}

TEST_F(UpdateAgentTest, UpdaterThatCannotBeWrittenIsReportedAndNotStarted) {
    server.reply_with(testing::reply_with_length(with_trailer(payload, publisher.secret_key)));
    UpdateSettings missing_folder = settings();
    // A subfolder that does not exist, so saving the updater fails.
    missing_folder.app_folder = app_folder() / "gone";
    use_agent(std::move(missing_folder));

    notify(mandatory_notice());

    ASSERT_EQ(sink.messages.size(), 2u);
    const std::string& text = sink.messages[1].text;
    EXPECT_EQ(sink.messages[1].kind, MessageKind::Error);
    EXPECT_TRUE(text.starts_with(kDownloadFailed)) << text;
    // The reason text is not fixed here; it only has to be present after the prefix.
    EXPECT_GT(text.size(), std::string(kDownloadFailed).size()) << "the reason is missing";
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(terminations, 0);
}

TEST_F(UpdateAgentTest, UpdaterThatCannotBeStartedKeepsTheProgramRunning) {
    server.reply_with(testing::reply_with_length(with_trailer(payload, publisher.secret_key)));
    UpdateSettings failing_start = settings();
    // The thrown Error's text becomes the reason in the failure message.
    failing_start.start_updater = [](const fs::path&) { throw Error("no such program"); };
    use_agent(std::move(failing_start));

    notify(mandatory_notice());

    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{kMandatoryUpdate, download_error("no such program")}));
    EXPECT_EQ(terminations, 0);
    EXPECT_TRUE(pnlUpdate->isHidden());
}

TEST_F(UpdateAgentTest, RefusedServerAndOversizedUpdaterAreReported) {
    // The announced 300000000 bytes are refused as too large; no body is ever sent.
    server.reply_with({{testing::http_head("200 OK", {"Content-Length: 300000000"})}, 0, false});
    notify(mandatory_notice());
    expect_failed_without_start(kUpdaterTooLarge);

    sink.messages.clear();
    QTcpServer closed;
    // Listening on port 0 picks a free port; closing it at once leaves a port where connecting is
    // refused.
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    notify(QStringLiteral("2http://127.0.0.1:%1/updater").arg(port));
    expect_failed_without_start("Connection refused");
}

TEST_F(UpdateAgentTest, BuildWithoutPublisherKeyRefusesEveryUpdate) {
    UpdateSettings keyless = settings();
    // Without a publisher key, the update is refused before any request is made.
    keyless.publisher_key = std::nullopt;
    use_agent(std::move(keyless));
    server.reply_with(testing::reply_with_length(with_trailer(payload, publisher.secret_key)));

    notify(mandatory_notice());

    expect_failed_without_start(kNoPublisherKey);
    EXPECT_TRUE(server.requests.empty());
}

TEST_F(UpdateAgentTest, SystemPackageBuildIgnoresEveryNoticeAndLeavesTheFolderAlone) {
    std::ofstream(updater_file()) << "not ours to delete";
    UpdateSettings packaged = settings();
    packaged.ignore_notices = true;
    use_agent(std::move(packaged));
    server.reply_with(testing::reply_with_length(with_trailer(payload, publisher.secret_key)));

    // A yes is queued so that the optional notice would go ahead if it were asked at all.
    sink.answer_yes_next();
    for (const QString& notice : {mandatory_notice(), "1" + server.url("/updater").toString()}) {
        notify(notice);
    }

    EXPECT_TRUE(sink.messages.empty());
    EXPECT_TRUE(server.requests.empty());
    EXPECT_EQ(strip_shows.shows, 0);
    EXPECT_TRUE(started.empty());
    // FormShow in use_agent left the existing file untouched, as did both ignored notices.
    EXPECT_EQ(read_bytes(updater_file()), "not ours to delete");
}

TEST_F(UpdateAgentTest, OnlyWebAddressesAreFetched) {
    for (const QString& address :
         {QStringLiteral("file:///etc/passwd"), QStringLiteral("ftp://127.0.0.1/u"),
          QStringLiteral("/tmp/updater"), QStringLiteral("http:///no-host")}) {
        SCOPED_TRACE(address.toStdString());
        sink.messages.clear();
        notify("2" + address);
        expect_failed_without_start(kNotHttpAddress);
    }
    EXPECT_TRUE(server.requests.empty());
}

TEST_F(UpdateAgentTest, OptionalUpdateAsksFirst) {
    server.reply_with(testing::reply_with_length(with_trailer(payload, publisher.secret_key)));
    const RecordedMessage question{MessageKind::Question, "提示", kAskUpdate};

    // Answering no ends the notice with no fetch and no strip.
    sink.answer_no_next();
    notify("1" + server.url("/updater").toString());
    EXPECT_EQ(sink.messages, std::vector<RecordedMessage>{question});
    EXPECT_TRUE(server.requests.empty());
    EXPECT_EQ(strip_shows.shows, 0);

    sink.messages.clear();
    sink.answer_yes_next();
    notify("1" + server.url("/updater").toString());
    // An optional update shows only the question, never the mandatory-update message.
    EXPECT_EQ(sink.messages, std::vector<RecordedMessage>{question});
    EXPECT_EQ(server.requests.size(), 1u);
    EXPECT_EQ(started, std::vector<fs::path>{updater_file()});
    EXPECT_EQ(terminations, 1);
}

TEST_F(UpdateAgentTest, NoticeKindIsItsFirstCharacterAndShortNoticesAreIgnored) {
    // Ten characters in all is a notice; the non-web address then fails without a fetch.
    notify("2ftp://ab/");
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{kMandatoryUpdate, download_error(kNotHttpAddress)}));

    const QString address = server.url("/updater").toString();
    // Nine characters, an empty notice, a leading space, an unknown kind '3' and a full-width
    // digit as the kind are all ignored without any message.
    for (const QString& ignored : {QStringLiteral("2ftp://a/"), QString(), " 1" + address,
                                   " 2" + address, "3" + address, QStringLiteral("２") + address}) {
        SCOPED_TRACE(ignored.toStdString());
        sink.messages.clear();
        notify(ignored);
        EXPECT_TRUE(sink.messages.empty());
    }
    EXPECT_TRUE(server.requests.empty());
    // The one Show came from the first notice: the strip appears even when the address is then
    // rejected, and no ignored notice showed it.
    EXPECT_EQ(strip_shows.shows, 1);
}

TEST_F(UpdateAgentTest, NoticeCountsCharactersNotBytes) {
    // Nine characters, though more than ten bytes in UTF-8.
    notify(QStringLiteral("2ftp://更/"));
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(UpdateAgentTest, WindowKeepsHandlingEventsDuringTheDownload) {
    ScriptedReply slow = testing::reply_chunked(with_trailer(payload, publisher.secret_key), 1000);
    // Each scripted part is delayed by 30 ms, stretching the download over several ticker periods.
    slow.pause_ms = 30;
    server.reply_with(slow);
    int ticks_while_downloading = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { ticks_while_downloading += !pnlUpdate->isHidden(); });
    ticker.start(10);

    // A second notice during the download must not start another one.
    QTimer::singleShot(50, [&] { post_update_notice(window, mandatory_notice()); });
    notify(mandatory_notice());

    EXPECT_GT(ticks_while_downloading, 0);
    EXPECT_EQ(server.requests.size(), 1u);
    EXPECT_EQ(started.size(), 1u);
    // The second notice added no message, request or start.
    EXPECT_EQ(sink.texts(), std::vector<std::string>{kMandatoryUpdate});
}

TEST_F(UpdateAgentTest, DestroyingTheWindowEndsARunningDownload) {
    // Headers announce 5000 bytes but no body follows, so the download is still waiting when
    // FormDestroy fires after 100 ms.
    server.reply_with({{testing::http_head("200 OK", {"Content-Length: 5000"})}, 0, false});
    QTimer::singleShot(100, agent, &UpdateAgent::FormDestroy);

    notify(mandatory_notice());

    ASSERT_EQ(sink.messages.size(), 2u);
    // The failure's reason is not fixed here, only the prefix.
    EXPECT_TRUE(sink.messages[1].text.starts_with(kDownloadFailed));
    EXPECT_TRUE(started.empty());
}

TEST_F(UpdateAgentTest, DownloadCutShortByQuittingFailsAndStartsNothing) {
    server.reply_with({{testing::http_head("200 OK", {"Content-Length: 5000"}) + "abc"}, 0, false});
    // Exiting the application after 100 ms ends the loop the download waits in.
    QTimer::singleShot(100, [] { QCoreApplication::exit(0); });
    agent->DownLoadUpdate(server.url("/updater").toString());
    EXPECT_EQ(sink.texts(), std::vector<std::string>{download_error(kDownloadCutShort)});
    EXPECT_TRUE(started.empty());
    // The partial file must not be left in the folder.
    EXPECT_FALSE(fs::exists(updater_file()));
    // After exit() every event loop returns at once until exec() runs again: give the
    // later tests working loops back.
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
}

TEST_F(UpdateAgentTest, NoticeWhileTheWindowIsBusyWaitsAndTheDownloadHoldsIt) {
    server.reply_with(testing::reply_with_length(with_trailer(payload, publisher.secret_key)));
    // While the window is busy with a batch, the notice is kept and not handled.
    ASSERT_TRUE(busy.begin(ui::Activity::Batch));
    notify(mandatory_notice());
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_TRUE(server.requests.empty());

    std::vector<ui::Activity> seen;
    QObject::connect(&busy, &ui::BusyState::changed,
                     [&](ui::Activity now) { seen.push_back(now); });
    // Ending the batch hands over the waiting notice: the observed states are Idle from end(),
    // then Download, then Idle when the download finishes.
    busy.end();
    EXPECT_EQ(sink.texts(), std::vector<std::string>{kMandatoryUpdate});
    EXPECT_EQ(started, std::vector<fs::path>{updater_file()});
    EXPECT_EQ(seen, (std::vector<ui::Activity>{ui::Activity::Idle, ui::Activity::Download,
                                               ui::Activity::Idle}));
}

TEST_F(UpdateAgentTest, NoticeMayBePostedFromAnotherThread) {
    server.reply_with(testing::reply_with_length(with_trailer(payload, publisher.secret_key)));
    // The notice is built on this thread before the producer starts, so only post_update_notice
    // runs on the other thread.
    std::thread producer([&, notice = mandatory_notice()] { post_update_notice(window, notice); });
    producer.join();

    // The event posted from the other thread is only handled here, on the window's thread.
    QCoreApplication::sendPostedEvents(&window);

    EXPECT_EQ(started, std::vector<fs::path>{updater_file()});
}

TEST_F(UpdateAgentTest, LeftoverUpdaterIsDeletedWhenTheWindowIsShown) {
    std::ofstream(updater_file()) << "left by the last update";
    agent->FormShow();
    EXPECT_FALSE(fs::exists(updater_file()));
    // A second call with no file present must produce no message.
    agent->FormShow();  // nothing to delete is fine too
    EXPECT_TRUE(sink.messages.empty());
}

}  // namespace
}  // namespace pixmerle::update
