/*
 * Shows the Qt dialogs that QtFileDialogs offers: picking existing files, picking one folder, and
 * typing one line of text. Each gives std::nullopt when the user cancels. qt_name_filter turns the
 * program's "description|patterns" filter into QFileDialog's name-filter form before the open
 * dialog uses it.
 */
#include "ui/file_dialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>

namespace pixmerle::ui {

// Pairs are read two parts at a time, so "Images|*.jpg;*.png;" becomes "Images (*.jpg *.png)".
// SkipEmptyParts drops the empty piece after the trailing ";". Several pairs are joined by ";;",
// and a last description without patterns is dropped.
QString qt_name_filter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    // A text with no "|" is taken to be in Qt's form already and is passed through unchanged.
    if (parts.size() < 2) return filter;
    QStringList lines;
    for (qsizetype at = 0; at + 1 < parts.size(); at += 2) {
        const QStringList patterns = parts[at + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        lines << parts[at] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                     QLatin1Char(')');
    }
    return lines.join(QStringLiteral(";;"));
}

std::optional<QStringList> QtFileDialogs::open_files(QWidget* owner, const QString& filter) {
    QFileDialog dialog(owner);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(qt_name_filter(filter));
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.selectedFiles();
}

std::optional<QString> QtFileDialogs::choose_folder(QWidget* owner, const QString& title) {
    QFileDialog dialog(owner, title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setSizeGripEnabled(true);
    // Accepting with nothing selected counts as cancelling, so constFirst() is never called on an
    // empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> QtFileDialogs::ask_text(QWidget* owner, const QString& title,
                                               const QString& label, const QString& initial) {
    bool accepted = false;
    const QString text =
        QInputDialog::getText(owner, title, label, QLineEdit::Normal, initial, &accepted);
    // The accepted flag, not the text, tells a cancel apart, so an accepted empty line still comes
    // back as an empty string.
    if (!accepted) return std::nullopt;
    return text;
}

}  // namespace pixmerle::ui
