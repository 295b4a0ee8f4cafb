// The files of a second start, handed to the copy that runs. The running copy listens on
// a local socket beside its session lock; a later copy sends one message (each path as
// its file system bytes followed by a NUL byte, then one more NUL byte; a lone NUL byte when
// it has no files, to bring the window to the front) and waits for one byte of
// receipt. Only the lock's owner listens, so an old socket left by a killed copy is
// removed before listening. A message longer than kMaxHandoffBytes is dropped unread, so
// a client that never ends its message cannot fill the memory of the running copy.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <filesystem>

namespace pixmerle::app {

// About 250,000 paths of common length; a list this long is better given as a folder.
inline constexpr qsizetype kMaxHandoffBytes = qsizetype{64} << 20;

// The socket that goes with `lock_file`: the same path with ".files" appended.
QString handoff_socket_path(const std::filesystem::path& lock_file);

class FileHandoffServer : public QObject {
    Q_OBJECT

  public:
    // `max_message_bytes`: the longest message taken.
    explicit FileHandoffServer(qsizetype max_message_bytes = kMaxHandoffBytes,
                               QObject* parent = nullptr);
    // Starts listening on `socket_path`; false when that is not possible (the program then
    // simply runs without receiving files).
    bool listen(const QString& socket_path);

  signals:
    // A later start handed over `files` (absolute paths, in its order).
    void filesArrived(const QStringList& files);

  private:
    void take_connection();

    QLocalServer server_;
    qsizetype max_message_bytes_;
};

// Sends `files` to the copy listening on `socket_path` and waits (a few seconds at most)
// for its receipt. True when the running copy has taken them.
bool hand_over_files(const QString& socket_path, const QStringList& files);

}  // namespace pixmerle::app
