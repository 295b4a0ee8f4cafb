#include "update/http_download.h"

#include <QEventLoop>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include "base/error.h"
#include "ui/text/window_catalogue.h"
#include "update/update_texts.h"

namespace pixmerle::update {
namespace {

QNetworkRequest make_request(QUrl url) {
    url.setUserInfo({});  // no authentication, not even from the address
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("Accept",
                         "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    request.setRawHeader("User-Agent", "Mozilla/3.0 (compatible; Indy Library)");
    // Named explicitly so the body arrives as published: its bytes are what the
    // signature covers and what Content-Length counts.
    request.setRawHeader("Accept-Encoding", "identity");
    return request;
}

int status_code(const QNetworkReply& reply) {
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool is_success(const QNetworkReply& reply) {
    const int status = status_code(reply);
    return status >= 200 && status < 300;
}

QString status_line(const QNetworkReply& reply) {
    const QString reason = QString::fromLatin1(
        reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
    return QStringLiteral("HTTP/1.1 %1 %2").arg(status_code(reply)).arg(reason);
}

qint64 announced_length(const QNetworkReply& reply) {
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    return length.isValid() ? length.toLongLong() : -1;
}

}  // namespace

HttpDownloader::HttpDownloader(QObject* parent) : QObject(parent) {
    manager_.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

void HttpDownloader::set_timeouts(int connect_ms, int read_ms) {
    connect_timeout_ms_ = connect_ms;
    read_timeout_ms_ = read_ms;
}

void HttpDownloader::set_minimum_progress(qint64 bytes, int window_ms) {
    minimum_progress_bytes_ = bytes;
    progress_window_ms_ = window_ms;
}

void HttpDownloader::get(const QUrl& url, qint64 max_bytes, const BodySink& sink) {
    QEventLoop loop;
    QTimer inactivity;
    inactivity.setSingleShot(true);
    // Restarted only when another minimum_progress_bytes_ have come, unlike `inactivity`.
    QTimer too_slow;
    too_slow.setSingleShot(true);
    QString timeout_reason = QString::fromUtf8(kConnectTimedOut);
    QString failure;  // a reason found here; it is reported before the client's own
    qint64 received = 0;
    qint64 received_at_last_progress = 0;
    qint64 expected = -1;

    QNetworkReply* reply = manager_.get(make_request(url));
    // Without a bound the client buffers whatever the network delivers faster than the
    // file takes it: a fast server would park most of the body in memory.
    constexpr qint64 kReadBufferBytes = qint64{1} << 20;
    reply->setReadBufferSize(kReadBufferBytes);
    running_ = reply;
    const auto fail = [&](const QString& reason) {
        if (failure.isEmpty()) failure = reason;
    };
    const auto end_with = [&](const QString& reason) {
        fail(reason);
        reply->abort();
    };
    const auto take_available = [&] {
        const QByteArray part = reply->readAll();
        if (!failure.isEmpty()) return;
        received += part.size();
        if (received > max_bytes) return end_with(ui::WindowText::tr(kUpdaterTooLarge));
        try {
            sink(part);
        } catch (const Error& error) {
            return end_with(QString::fromStdString(error.what()));
        }
        if (received - received_at_last_progress >= minimum_progress_bytes_) {
            received_at_last_progress = received;
            too_slow.start(progress_window_ms_);
        }
        emit work(received);
    };

    // Every connection has the loop as context, so none outlives this call.
    connect(&inactivity, &QTimer::timeout, &loop, [&] { end_with(timeout_reason); });
    connect(&too_slow, &QTimer::timeout, &loop,
            [&] { end_with(QString::fromUtf8(kReadTimedOut)); });
    connect(reply, &QNetworkReply::requestSent, &loop, [&] {
        timeout_reason = QString::fromUtf8(kReadTimedOut);
        inactivity.start(read_timeout_ms_);
        too_slow.start(progress_window_ms_);
    });
    connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        inactivity.start(read_timeout_ms_);
        if (!is_success(*reply)) {
            // The client reports a 4xx or 5xx itself once its body is in (discarded);
            // ending the reply first would make it report a second error.
            if (status_code(*reply) >= 400) return fail(status_line(*reply));
            return end_with(status_line(*reply));
        }
        expected = announced_length(*reply);
        if (expected > max_bytes) return end_with(ui::WindowText::tr(kUpdaterTooLarge));
        emit workBegin(expected);
    });
    connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        inactivity.start(read_timeout_ms_);
        take_available();
    });
    connect(reply, &QNetworkReply::finished, &loop, [&] {
        if (reply->error() == QNetworkReply::NoError) {
            take_available();
            // Whatever the client makes of it, fewer bytes than announced are not the file.
            if (expected >= 0 && received != expected) fail(ui::WindowText::tr(kDownloadCutShort));
        } else if (reply->error() == QNetworkReply::RemoteHostClosedError &&
                   (expected > 0 || received > 0)) {
            // The server closed in the middle of the body (its length or its chunks).
            fail(ui::WindowText::tr(kDownloadCutShort));
        }
        loop.quit();
    });

    inactivity.start(connect_timeout_ms_);
    if (!reply->isFinished()) loop.exec();
    // The loop also ends when the application is told to quit, before the reply has.
    if (!reply->isFinished()) {
        fail(ui::WindowText::tr(kDownloadCutShort));
        reply->abort();
    }
    running_ = nullptr;
    reply->deleteLater();

    if (!failure.isEmpty()) throw Error(failure.toStdString());
    if (reply->error() != QNetworkReply::NoError) throw Error(reply->errorString().toStdString());
    if (!is_success(*reply)) throw Error(status_line(*reply).toStdString());
}

void HttpDownloader::close() noexcept {
    if (running_) running_->abort();
}

}  // namespace pixmerle::update
