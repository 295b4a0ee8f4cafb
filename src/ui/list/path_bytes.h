// Paths inside the window as the file system's bytes. A file name need not be valid
// UTF-8, and Qt's own conversions replace what is not for good, so a file could be listed
// under a name that does not exist. Here each byte that is not part of valid UTF-8 travels
// in the QString as a lone surrogate, U+DC80 + (byte - 0x80) (a byte below 0x80 is always
// valid), which valid UTF-8 never gives; the way back turns it into the byte again.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <filesystem>

class QLineEdit;

namespace pixmerle::ui {

// The path's bytes, carried without loss.
QString path_text(QByteArrayView bytes);
QString path_text(const std::filesystem::path& path);

// The exact bytes back: path_bytes(path_text(b)) == b for every byte string.
QByteArray path_bytes(const QString& path);
std::filesystem::path to_fs_path(const QString& path);

// A path as Qt's own file dialogs give it, with the bytes Qt replaced by U+FFFD found
// again: each name holding U+FFFD is matched against its folder's entries read as bytes.
// A path that exists as given, and a name that matches no entry or several, stay as Qt
// gave them (such a path then names nothing, and the error that follows names it).
QString path_from_qt(const QString& qt_path);

// The path for the user's eyes: each carried byte written as \xHH, as the command line
// shows it, so that two names differing only there stay apart.
QString shown_path(const QString& path);

// A line edit that shows a path: its text is shown_path(path), and the exact path rides
// along with it.
void show_path(QLineEdit& edit, const QString& path);
// The exact path `edit` shows; its text when that was set otherwise.
QString shown_path_of(const QLineEdit& edit);

}  // namespace pixmerle::ui
