// One row of the image list: the file's path as the open dialog returned it, its type
// (the file name's extension without the dot, in the name's own letter case), its size
// in KB as text, and its status. Entries are plain values; the model holds them.
#pragma once

#include <QCoreApplication>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace pixmerle::ui {

// Status texts of a row: every row of a run starts pending, then is written, skipped (its
// output name was taken) or failed.
inline constexpr char kStatusPending[] = QT_TRANSLATE_NOOP("Pixmerle", "未完成");
// While the run works on the row; its end puts one of the others.
inline constexpr char kStatusWorking[] = QT_TRANSLATE_NOOP("Pixmerle", "正在处理…");
inline constexpr char kStatusDone[] = QT_TRANSLATE_NOOP("Pixmerle", "已完成");
inline constexpr char kStatusSkipped[] = QT_TRANSLATE_NOOP("Pixmerle", "已跳过");
inline constexpr char kStatusFailed[] = QT_TRANSLATE_NOOP("Pixmerle", "失败");

struct ImageEntry {
    QString path;        // full path, unchanged (its bytes carried as path_bytes.h says)
    QString type;        // "jpg", "JPG", "png", ...; empty when the name has no extension
    QString size_kb;     // e.g. "1.5"; empty when the size could not be learned
    QString status;      // one of the status texts above
    QString status_tip;  // the error of a failed row, what a written one could not keep
    std::optional<std::uint64_t> size_bytes;  // the length size_kb shows, for sorting
    // Where the output goes under the output folder (a folder's tree kept); empty: the
    // output folder itself.
    QString subfolder = {};
    // Where the last run wrote the output, under the output folder (the name its file got);
    // empty until then.
    QString written_as = {};
};

// The extension of the file name of `path` (the part after the name's last "."),
// without the dot and in its own letter case. A leading dot counts like any other
// (".png" gives "png"); a dot in a folder name and a trailing dot ("name.") give the empty
// text.
QString image_type_text(const QString& path);

// `bytes` / 1024 with one decimal, rounded half up, exact for every 64-bit length:
// 1536 -> "1.5", 100 -> "0.1", 0 -> "0.0". No group separators; the decimal separator
// is `locale`'s.
QString size_kb_text(std::uint64_t bytes, const QLocale& locale = QLocale());

// The row for `path`, status kStatusPending. The size is the full 64-bit length from
// the file's metadata, so a file that exists but cannot be opened for reading still
// shows its size; a file whose size cannot be learned (vanished, not a regular file)
// gets an empty size text. Never throws for a bad path: every path gets its row.
ImageEntry make_image_entry(const QString& path, const QLocale& locale = QLocale());

// make_image_entry for each path, in order.
std::vector<ImageEntry> make_image_entries(const QStringList& paths,
                                           const QLocale& locale = QLocale());

}  // namespace pixmerle::ui
