// The main window's update feature, attached from outside the window: it takes the
// new-version notice events posted to the window, asks or informs the user, downloads
// the updater into the program folder with progress in the status strip, checks the
// publisher's signature, starts the updater and ends the application.
//
// Outcomes reach the user through the message routines (common/messages.h). Nothing that
// fails here ends the program; only a verified, started updater does.
#pragma once

#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>

#include "update/http_download.h"
#include "update/signing/updater_signature.h"

class QProgressBar;
class QWidget;

namespace pixmerle::ui {
class BusyState;
}

namespace pixmerle::update {

// The longest updater accepted; a larger announced or received body fails the download.
inline constexpr qint64 kMaxUpdaterBytes = qint64{256} << 20;

struct UpdateSettings {
    // AppPath: the updater is saved there as "tessivaupdate.exe".
    std::filesystem::path app_folder;
    // The key updaters must be signed with; nullopt refuses every update.
    std::optional<PublicKey> publisher_key;
    // A system package's build: every notice is ignored and the program folder is left
    // alone, since the package manager updates the program.
    bool ignore_notices = false;
    // Applied to the HTTP client when the window is shown.
    int connect_timeout_ms = 60000;
    int read_timeout_ms = 60000;
    // The slowest download taken (HttpDownloader::set_minimum_progress).
    qint64 minimum_progress_bytes = 16 * 1024;
    int progress_window_ms = 30000;
    // Starts the verified updater, detached; throws Error when it cannot.
    std::function<void(const std::filesystem::path&)> start_updater;
    // Ends the application once the current handlers return.
    std::function<void()> terminate_application;
};

// The settings of the running program: the build's publisher key and whether it was
// built for a system package, the platform's detached start and the application's quit.
UpdateSettings program_update_settings(const std::filesystem::path& app_folder);

// The download strip of the status bar.
struct UpdateStrip {
    QWidget& pnlUpdate;          // shown only while a download runs
    QProgressBar& ProgressBar1;  // the transfer's progress
};

class UpdateAgent : public QObject {
    Q_OBJECT

  public:
    // Handles the notice events posted to `window` (it installs an event filter there) and
    // lives as long as the window (it becomes its child). `busy` is the window's one busy
    // state: a notice waits while the window is busy, and the download holds it.
    UpdateAgent(QObject& window, UpdateStrip strip, UpdateSettings settings, ui::BusyState& busy);

    // The notice handler: kind character then address. Shorter than 10 characters, or of
    // a kind other than "1" (ask) or "2" (inform), it is ignored; so is any notice that
    // arrives while another one is being handled, and every notice when the settings say so.
    // A notice that arrives while the window is busy (a batch runs) is handled once it is
    // idle again.
    void getThreadMsg(const QString& notice);

    // Downloads `url` (http or https only), verifies and saves the updater, starts it and
    // terminates the application; on any failure shows the download error box instead.
    void DownLoadUpdate(const QString& url);

  public slots:
    // When the window has been shown: sets the client's time-outs and deletes a leftover
    // updater from an earlier update (unless notices are ignored).
    void FormShow();
    // When the window is being destroyed: ends any running transfer.
    void FormDestroy();

  private slots:
    void IdHTTP1WorkBegin(qint64 expected_bytes);
    void IdHTTP1Work(qint64 received_bytes);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void handle_notice(const QString& notice);
    // Fetches, verifies, saves and starts; throws Error with the reason of a failure.
    void fetch_and_start(const QString& url);

    UpdateStrip strip_;
    UpdateSettings settings_;
    ui::BusyState& busy_;
    HttpDownloader IdHTTP1;
    bool handling_notice_ = false;
};

}  // namespace pixmerle::update
