#include "update/update_agent.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QProgressBar>
#include <QScopeGuard>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <limits>
#include <span>

#include "base/error.h"
#include "common/messages.h"
#include "platform/start_detached.h"
#include "ui/text/window_catalogue.h"
#include "ui/window/busy_state.h"
#include "update/new_version_event.h"
#include "update/publisher_key.h"
#include "update/system_package.h"
#include "update/update_texts.h"
#include "update/updater_file.h"

namespace pixmerle::update {
namespace {

// Notices shorter than this are not notices.
constexpr qsizetype kShortestNotice = 10;

bool is_web_address(const QUrl& url) {
    return url.isValid() && (url.scheme() == "http" || url.scheme() == "https") &&
           !url.host().isEmpty();
}

}  // namespace

UpdateSettings program_update_settings(const std::filesystem::path& app_folder) {
    return {
        .app_folder = app_folder,
        .publisher_key = build_publisher_key(),
        .ignore_notices = built_for_system_package(),
        .start_updater = [](const std::filesystem::path& updater) { start_detached(updater); },
        .terminate_application = [] { QCoreApplication::quit(); },
    };
}

UpdateAgent::UpdateAgent(QObject& window, UpdateStrip strip, UpdateSettings settings,
                         ui::BusyState& busy)
    : QObject(&window), strip_(strip), settings_(std::move(settings)), busy_(busy) {
    window.installEventFilter(this);
    connect(&IdHTTP1, &HttpDownloader::workBegin, this, &UpdateAgent::IdHTTP1WorkBegin);
    connect(&IdHTTP1, &HttpDownloader::work, this, &UpdateAgent::IdHTTP1Work);
}

bool UpdateAgent::eventFilter(QObject* watched, QEvent* event) {
    const auto* message =
        event->type() == kThreadMsgEventType ? dynamic_cast<const ThreadMsgEvent*>(event) : nullptr;
    if (!message) return QObject::eventFilter(watched, event);
    getThreadMsg(message->notice());
    return true;
}

void UpdateAgent::getThreadMsg(const QString& notice) {
    if (settings_.ignore_notices || handling_notice_ || notice.size() < kShortestNotice) return;
    // The agent may be gone by the time a run ends.
    QPointer<UpdateAgent> self(this);
    busy_.when_idle([self, notice] {
        if (self) self->handle_notice(notice);
    });
}

void UpdateAgent::handle_notice(const QString& notice) {
    // The question box and the download both let further events in; a second notice then
    // must not start a second download over the first.
    if (handling_notice_) return;
    handling_notice_ = true;
    const auto done = qScopeGuard([this] { handling_notice_ = false; });

    const QString kind = notice.left(1).trimmed();
    const QString url = notice.mid(1);
    if (kind == QLatin1String("1")) {
        if (AskYesNo(ui::WindowText::utf8(kAskUpdate))) DownLoadUpdate(url);
    } else if (kind == QLatin1String("2")) {
        ShowInfo(ui::WindowText::utf8(kMandatoryUpdate));
        DownLoadUpdate(url);
    }
}

void UpdateAgent::DownLoadUpdate(const QString& url) {
    // A notice is handled only when the window is idle; a direct call during a run waits
    // for its end like a notice.
    if (!busy_.begin(ui::Activity::Download)) {
        QPointer<UpdateAgent> self(this);
        busy_.when_idle([self, url] {
            if (self) self->DownLoadUpdate(url);
        });
        return;
    }
    strip_.pnlUpdate.show();
    const auto hide_strip = qScopeGuard([this] {
        strip_.pnlUpdate.hide();
        busy_.end();
    });
    try {
        fetch_and_start(url);
    } catch (const Error& error) {
        ShowError(ui::WindowText::utf8(kDownloadFailed) + error.what());
    }
}

void UpdateAgent::fetch_and_start(const QString& url) {
    const QUrl address(url);
    if (!is_web_address(address)) throw Error(ui::WindowText::utf8(kNotHttpAddress));
    if (!settings_.publisher_key) throw Error(ui::WindowText::utf8(kNoPublisherKey));

    IdHTTP1.close();
    // The body goes straight to the updater's unpublished file and is checked there, so
    // no copy of it is held in memory and one that is not the publisher's never gets the
    // name; an older file of that name is not left to be mistaken for this one either.
    const std::filesystem::path file = updater_path(settings_.app_folder);
    UnpublishedUpdater updater(file);
    IdHTTP1.get(address, kMaxUpdaterBytes, [&](QByteArrayView part) { updater.append(part); });
    if (!updater.is_signed_by(*settings_.publisher_key)) {
        remove_updater(file);
        throw Error(ui::WindowText::utf8(kNotSignedByPublisher));
    }
    updater.publish();
    settings_.start_updater(file);
    settings_.terminate_application();
}

void UpdateAgent::FormShow() {
    IdHTTP1.set_timeouts(settings_.connect_timeout_ms, settings_.read_timeout_ms);
    IdHTTP1.set_minimum_progress(settings_.minimum_progress_bytes, settings_.progress_window_ms);
    if (!settings_.ignore_notices) remove_updater(updater_path(settings_.app_folder));
}

void UpdateAgent::FormDestroy() { IdHTTP1.close(); }

void UpdateAgent::IdHTTP1WorkBegin(qint64 expected_bytes) {
    // No announced length (-1) gives a busy bar; the cap keeps any length within an int.
    const qint64 maximum = std::clamp<qint64>(expected_bytes, 0, std::numeric_limits<int>::max());
    strip_.ProgressBar1.setRange(0, static_cast<int>(maximum));
    strip_.ProgressBar1.setValue(0);
}

void UpdateAgent::IdHTTP1Work(qint64 received_bytes) {
    strip_.ProgressBar1.setValue(
        static_cast<int>(std::min<qint64>(received_bytes, strip_.ProgressBar1.maximum())));
}

}  // namespace pixmerle::update
