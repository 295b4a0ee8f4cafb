// The window's HTTP client for the updater download. A GET runs on the calling (user
// interface) thread inside a nested event loop, so the window keeps painting and handling
// input while it waits. It speaks HTTP/1.1 without a proxy, authentication, compression or
// redirects, with fixed Accept and User-Agent headers.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <functional>

class QNetworkReply;
class QUrl;

namespace pixmerle::update {

class HttpDownloader : public QObject {
    Q_OBJECT

  public:
    explicit HttpDownloader(QObject* parent = nullptr);

    // Connect time-out: from the start of a GET until its request has been sent. Read
    // time-out: the longest wait for the response or for more of its body. Both in ms.
    void set_timeouts(int connect_ms, int read_ms);
    // The slowest transfer taken: fewer than `bytes` arriving in any `window_ms` after
    // the request was sent ends it as a read time-out, so a server that trickles a byte
    // now and then cannot keep the download alive for ever. 16 KiB in 30 s by default.
    void set_minimum_progress(qint64 bytes, int window_ms);

    // Receives the body as it arrives, in order. Throws Error to end the GET with that
    // reason.
    using BodySink = std::function<void(QByteArrayView part)>;

    // Fetches `url`, handing its body to `sink`. Throws Error with the client's message on
    // a connection failure, a time-out, a status other than 2xx (a redirect included, as
    // "HTTP/1.1 302 Found"), a body longer than `max_bytes`, the sink's Error, or a
    // transfer cut short: its loop ended (as when the application quits) before the reply
    // had finished, or the server closed before the announced length had arrived.
    void get(const QUrl& url, qint64 max_bytes, const BodySink& sink);

    // Ends a running GET (which then throws); does nothing when none runs.
    void close() noexcept;

  signals:
    // The response headers of a successful GET arrived; its announced body length, or -1
    // when the server announces none.
    void workBegin(qint64 expected_bytes);
    // More of the body arrived; the bytes received so far.
    void work(qint64 received_bytes);

  private:
    QNetworkAccessManager manager_;
    QPointer<QNetworkReply> running_;
    int connect_timeout_ms_ = 60000;
    int read_timeout_ms_ = 60000;
    qint64 minimum_progress_bytes_ = 16 * 1024;
    int progress_window_ms_ = 30000;
};

}  // namespace pixmerle::update
