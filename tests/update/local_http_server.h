// A scripted HTTP server on 127.0.0.1 for the download tests. It runs on the test's own
// thread: the client's nested event loop serves both sides. Every connection gets the
// same scripted reply, sent in parts with a pause between them; the request heads are kept.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <vector>

namespace pixmerle::update::testing {

struct ScriptedReply {
    std::vector<QByteArray> parts;  // written in order, `pause_ms` apart
    int pause_ms = 0;
    bool close_at_end = true;  // false keeps the connection open and silent: a stall
};

// "HTTP/1.1 <status>" with the given header lines and body.
inline QByteArray http_head(const QByteArray& status, const std::vector<QByteArray>& headers) {
    QByteArray head = "HTTP/1.1 " + status + "\r\n";
    for (const QByteArray& header : headers) head += header + "\r\n";
    return head + "\r\n";
}

// A complete 200 reply announcing the body's length.
inline ScriptedReply reply_with_length(const QByteArray& body) {
    return {{http_head("200 OK", {"Content-Length: " + QByteArray::number(body.size()),
                                  "Content-Type: application/octet-stream"}) +
             body}};
}

// A 200 reply in HTTP/1.1 chunks of at most `chunk_bytes`, so no length is announced.
inline ScriptedReply reply_chunked(const QByteArray& body, qsizetype chunk_bytes) {
    ScriptedReply reply{{http_head("200 OK", {"Transfer-Encoding: chunked"})}};
    for (qsizetype at = 0; at < body.size(); at += chunk_bytes) {
        const QByteArray chunk = body.mid(at, chunk_bytes);
        reply.parts.push_back(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
    }
    reply.parts.push_back("0\r\n\r\n");
    return reply;
}

// A 200 reply whose body simply ends when the server closes the connection.
inline ScriptedReply reply_until_close(const QByteArray& body) {
    return {{http_head("200 OK", {"Connection: close"}), body}};
}

class LocalHttpServer : public QObject {
  public:
    LocalHttpServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, &LocalHttpServer::accept);
    }

    void reply_with(ScriptedReply reply) { reply_ = std::move(reply); }

    QUrl url(const QString& path) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
    }

    // The head of every request received, in order.
    std::vector<QByteArray> requests;

  private:
    void accept() {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            socket->setParent(this);
            auto received = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
                *received += socket->readAll();
                const qsizetype end = received->indexOf("\r\n\r\n");
                if (end < 0) return;
                requests.push_back(received->left(end));
                received->clear();
                send(socket, 0);
            });
        }
    }

    void send(QPointer<QTcpSocket> socket, std::size_t part) {
        if (!socket) return;
        if (part == reply_.parts.size()) {
            if (reply_.close_at_end) socket->disconnectFromHost();
            return;
        }
        socket->write(reply_.parts[part]);
        QTimer::singleShot(reply_.pause_ms, this, [this, socket, part] { send(socket, part + 1); });
    }

    QTcpServer server_;
    ScriptedReply reply_;
};

}  // namespace pixmerle::update::testing
