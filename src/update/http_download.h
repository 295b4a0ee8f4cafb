// The window's HTTP client for the updater download. A GET runs on the calling (user
// interface) thread inside a nested event loop, so the window keeps painting and handling
// input while it waits. It speaks HTTP/1.1 without a proxy, authentication, compression or
// redirects, with fixed Accept and User-Agent headers.
#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>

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

    // Fetches `url` and returns the whole body. Throws Error with the client's message on a
    // connection failure, a time-out, a status other than 2xx (a redirect included, as
    // "HTTP/1.1 302 Found"), a body longer than `max_bytes`, or a transfer cut short (its
    // loop ended, as when the application quits, before the reply had finished).
    QByteArray get(const QUrl& url, qint64 max_bytes);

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
};

}  // namespace pixmerle::update
