/*
 * Converts path bytes to QString and back without loss. path_text keeps each run of valid UTF-8 as
 * its characters and turns every other byte into a lone surrogate at 0xDC00 plus the byte;
 * path_bytes reverses that. path_from_qt recovers bytes that Qt replaced with U+FFFD by reading
 * the folder entries as bytes, and shown_path writes carried bytes as \xHH. show_path and
 * shown_path_of keep the exact path in a line edit property beside its shown text.
 */
#include "ui/list/path_bytes.h"

#include <QLineEdit>
#include <QVariant>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace pixmerle::ui {
namespace {

constexpr char16_t kCarriedByteBase = 0xDC00;
constexpr char kExactPathProperty[] = "exactPath";

// This range is exactly what kCarriedByteBase plus a byte 0x80..0xFF gives, because bytes below
// 0x80 are always valid and never carried.
bool is_carried_byte(char16_t unit) { return unit >= 0xDC80 && unit <= 0xDCFF; }

bool is_continuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence that starts `bytes` (RFC 3629: no overlong
// forms, no surrogates, nothing above U+10FFFF), or 0 when none does.
qsizetype valid_sequence_length(QByteArrayView bytes) {
    // Bytes are read as unsigned, so the comparisons with 0x80 and above hold even where char is
    // signed.
    const auto at = [&](qsizetype i) { return static_cast<std::uint8_t>(bytes[i]); };
    const std::uint8_t lead = at(0);
    if (lead < 0x80) return 1;
    qsizetype length = 0;
    // The second byte's allowed range is narrowed for some leads: E0 needs A0..BF (no overlong
    // forms), ED needs 80..9F (no surrogates, so ED A0 80 fails), F0 needs 90..BF, and F4 needs
    // 80..8F (nothing above U+10FFFF).
    std::uint8_t second_low = 0x80;
    std::uint8_t second_high = 0xBF;
    // C0 and C1 can only begin overlong forms, so they fall to the else branch with F5..FF and
    // stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) second_low = 0xA0;
        if (lead == 0xED) second_high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) second_low = 0x90;
        if (lead == 0xF4) second_high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut short at the end of the input is invalid, so each of its bytes is carried on
    // its own.
    if (bytes.size() < length) return 0;
    if (at(1) < second_low || at(1) > second_high) return 0;
    for (qsizetype i = 2; i < length; ++i) {
        if (!is_continuation(at(i))) return 0;
    }
    return length;
}

}  // namespace

QString path_text(QByteArrayView bytes) {
    QString text;
    text.reserve(bytes.size());
    qsizetype run_start = 0;
    qsizetype i = 0;
    // Each run holds only valid UTF-8, so fromUtf8 replaces nothing in it.
    const auto end_run = [&] {
        if (i > run_start) text += QString::fromUtf8(bytes.sliced(run_start, i - run_start));
    };
    while (i < bytes.size()) {
        const qsizetype length = valid_sequence_length(bytes.sliced(i));
        if (length > 0) {
            i += length;
            continue;
        }
        end_run();
        text +=
            QChar(static_cast<char16_t>(kCarriedByteBase + static_cast<std::uint8_t>(bytes[i])));
        // Scanning resumes right after the bad byte. For example, "a\xFFb" gives "a", U+DCFF, "b".
        run_start = ++i;
    }
    end_run();
    return text;
}

// native() is bound to a std::string, so this overload needs a platform whose native paths are
// narrow byte strings.
QString path_text(const std::filesystem::path& path) {
    const std::string& native = path.native();
    return path_text(QByteArrayView(native.data(), static_cast<qsizetype>(native.size())));
}

QByteArray path_bytes(const QString& path) {
    QByteArray bytes;
    bytes.reserve(path.size());
    qsizetype run_start = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path[i].unicode();
        if (!is_carried_byte(unit)) continue;
        // A carried byte never follows a high surrogate: that pair is a character.
        if (i > 0 && QChar::isHighSurrogate(path[i - 1].unicode())) continue;
        bytes += QStringView(path).sliced(run_start, i - run_start).toUtf8();
        // unit minus the base gives 0x80..0xFF, which is stored back as the original byte.
        bytes += static_cast<char>(unit - kCarriedByteBase);
        run_start = i + 1;
    }
    // The tail after the last carried unit; a string with no carried units is encoded whole here.
    bytes += QStringView(path).sliced(run_start).toUtf8();
    return bytes;
}

std::filesystem::path to_fs_path(const QString& path) {
    const QByteArray bytes = path_bytes(path);
    return std::filesystem::path(
        std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

namespace {

constexpr QChar kReplacementCharacter(0xFFFD);

// The one entry of `folder` whose name Qt reads as `qt_name`, or nothing.
std::optional<std::filesystem::path> only_entry_read_as(const std::filesystem::path& folder,
                                                        const QString& qt_name) {
    std::optional<std::filesystem::path> found;
    std::error_code error;
    // If the folder cannot be opened, the loop never runs and the result is nothing; an error
    // while reading ends the scan with whatever was found up to then.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        std::filesystem::path name = entry->path().filename();
        const std::string& bytes = name.native();
        // Decoding the bytes the same lossy way Qt does makes a name Qt showed with U+FFFD compare
        // equal to qt_name.
        if (QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())) != qt_name)
            continue;
        // A second match makes the name ambiguous, so nothing is returned.
        if (found) return std::nullopt;
        found = std::move(name);
    }
    return found;
}

}  // namespace

QString path_from_qt(const QString& qt_path) {
    // Without U+FFFD, Qt replaced nothing and the path is already exact.
    if (!qt_path.contains(kReplacementCharacter)) return qt_path;
    const std::filesystem::path as_given = to_fs_path(qt_path);
    std::error_code error;
    // symlink_status also counts a dangling link as existing, so a name that truly holds U+FFFD
    // stays as given.
    if (std::filesystem::exists(std::filesystem::symlink_status(as_given, error))) return qt_path;
    std::filesystem::path found;
    // found starts empty, so the first component of a relative path is searched for in the current
    // folder.
    for (const std::filesystem::path& part : as_given) {
        const QString part_text = path_text(part);
        const std::optional<std::filesystem::path> real =
            part_text.contains(kReplacementCharacter)
                ? only_entry_read_as(found.empty() ? std::filesystem::path(".") : found, part_text)
                : std::nullopt;
        // A component with no U+FFFD, or with no unique match, is appended unchanged.
        found /= real.value_or(part);
    }
    // Converting back through path_text carries the recovered bytes as lone surrogates.
    return path_text(found);
}

QString shown_path(const QString& path) {
    QString shown;
    shown.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path[i].unicode();
        const bool carried =
            is_carried_byte(unit) && !(i > 0 && QChar::isHighSurrogate(path[i - 1].unicode()));
        if (carried) {
            // The byte is written as two lowercase hex digits with zero padding; for example,
            // U+DCE9 becomes "\xe9".
            shown += QStringLiteral("\\x%1").arg(unit - kCarriedByteBase, 2, 16, QLatin1Char('0'));
        } else {
            shown += path[i];
        }
    }
    return shown;
}

void show_path(QLineEdit& edit, const QString& path) {
    edit.setText(shown_path(path));
    edit.setProperty(kExactPathProperty, path);
}

QString shown_path_of(const QLineEdit& edit) {
    const QString exact = edit.property(kExactPathProperty).toString();
    // If the user has edited the text since show_path, it no longer equals shown_path(exact), so
    // the typed text is returned instead.
    return shown_path(exact) == edit.text() ? exact : edit.text();
}

}  // namespace pixmerle::ui
