/*
 * Carries a second start's files to the running copy over a local socket. hand_over_files encodes
 * the list, sends it and waits for a receipt byte. FileHandoffServer gives each connection its own
 * buffer, shared with that connection's readyRead handler, so two senders never mix. The handler
 * collects bytes until the message is complete, answers with the receipt, emits filesArrived and
 * empties the buffer.
 */
#include "app/file_handoff.h"

#include <QLocalSocket>
#include <cstdio>

#include "ui/list/path_bytes.h"

namespace pixmerle::app {
namespace {

constexpr int kWaitMs = 5000;
// hand_over_files returns true only when exactly this byte comes back.
constexpr char kReceipt = '\1';

QStringList split_paths(const QByteArray& message) {
    QStringList files;
    // Splitting on NUL leaves empty parts at the end, for example two for "a\0\0". They are
    // skipped, so a lone NUL gives an empty list.
    for (const QByteArray& part : message.split('\0')) {
        if (!part.isEmpty()) files << ui::path_text(part);
    }
    return files;
}

}  // namespace

QString handoff_socket_path(const std::filesystem::path& lock_file) {
    return QString::fromStdString(lock_file.string() + ".files");
}

FileHandoffServer::FileHandoffServer(qsizetype max_message_bytes, QObject* parent)
    : QObject(parent), max_message_bytes_(max_message_bytes) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &FileHandoffServer::take_connection);
}

bool FileHandoffServer::listen(const QString& socket_path) {
    // A socket file left by a killed copy would make listen fail, so it is removed first.
    QLocalServer::removeServer(socket_path);
    return server_.listen(socket_path);
}

void FileHandoffServer::take_connection() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Paths are never empty, so the empty one that closes the message ends it (alone,
        // it is an empty list: a second start without files).
        auto message = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, message] {
            *message += socket->readAll();
            if (message->size() > max_message_bytes_) {
                std::fprintf(stderr,
                             "pixmerle: dropped a list of files handed over by another start: "
                             "it is longer than %lld bytes\n",
                             static_cast<long long>(max_message_bytes_));
                // Clearing frees the dropped bytes. abort closes the connection without a receipt,
                // so the sender's wait for a reply fails.
                message->clear();
                socket->abort();
                return;
            }
            // An incomplete message waits for more data. For example, "a\0" waits, while "a\0\0"
            // or a lone "\0" is complete.
            if (*message != QByteArray(1, '\0') && !message->endsWith(QByteArray(2, '\0'))) return;
            socket->write(QByteArray(1, kReceipt));
            socket->flush();
            emit filesArrived(split_paths(*message));
            message->clear();
        });
    }
}

bool hand_over_files(const QString& socket_path, const QStringList& files) {
    QLocalSocket socket;
    socket.connectToServer(socket_path);
    if (!socket.waitForConnected(kWaitMs)) return false;
    QByteArray message;
    for (const QString& file : files) {
        // An empty path would put two NULs in mid-message, and the server would take that as the
        // message's end.
        if (!file.isEmpty()) message += ui::path_bytes(file) + '\0';
    }
    message += '\0';
    socket.write(message);
    if (!socket.waitForBytesWritten(kWaitMs)) return false;
    // Each wait can give up after kWaitMs, and the send then counts as failed.
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(kWaitMs)) return false;
    }
    return socket.read(1) == QByteArray(1, kReceipt);
}

}  // namespace pixmerle::app
