#include "ui/dialogs/file_dialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "ui/list/path_bytes.h"

namespace pixmerle::ui {
namespace {

// QFileDialog reads names that are not UTF-8 with their bytes replaced, then refuses them
// ("not found") when it looks them up. This one finds each chosen name's bytes again
// first and takes the choice when those exist; any other choice it leaves to QFileDialog.
class ByteNameFileDialog final : public QFileDialog {
  public:
    using QFileDialog::QFileDialog;

    // The accepted choice, as path_from_qt gives it.
    const QStringList& chosen() const { return chosen_; }

    void accept() override {
        const QStringList as_read = selectedFiles();
        chosen_.clear();
        for (const QString& path : as_read) chosen_ << path_from_qt(path);
        const bool folders = fileMode() == QFileDialog::Directory;
        const bool all_found = std::ranges::all_of(chosen_, [folders](const QString& path) {
            std::error_code error;
            const auto status = std::filesystem::status(to_fs_path(path), error);
            return folders ? std::filesystem::is_directory(status)
                           : std::filesystem::exists(status);
        });
        if (chosen_ != as_read && !chosen_.isEmpty() && all_found) return QDialog::accept();
        if (folders && created_typed_folder()) return QDialog::accept();
        QFileDialog::accept();
    }

  private:
    // A folder typed that does not exist yet, in one that does, is made, as the command
    // line makes its output folder.
    bool created_typed_folder() const {
        if (chosen_.size() != 1) return false;
        const std::filesystem::path wanted = to_fs_path(chosen_.constFirst());
        std::error_code error;
        return !std::filesystem::exists(std::filesystem::symlink_status(wanted, error)) &&
               std::filesystem::is_directory(wanted.parent_path(), error) &&
               std::filesystem::create_directory(wanted, error);
    }

    QStringList chosen_;
};

}  // namespace

QString qt_name_filter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    if (parts.size() < 2) return filter;
    QStringList lines;
    for (qsizetype at = 0; at + 1 < parts.size(); at += 2) {
        const QStringList patterns = parts[at + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        lines << parts[at] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                     QLatin1Char(')');
    }
    return lines.join(QStringLiteral(";;"));
}

std::optional<QStringList> QtFileDialogs::open_files(QWidget* owner, const QString& filter,
                                                     const QString& start) {
    ByteNameFileDialog dialog(owner, QString(), start);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(qt_name_filter(filter));
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.chosen();
}

std::optional<QString> QtFileDialogs::choose_folder(QWidget* owner, const QString& title,
                                                    const QString& start) {
    ByteNameFileDialog dialog(owner, title, start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.chosen().isEmpty()) return std::nullopt;
    return dialog.chosen().constFirst();
}

std::optional<QString> QtFileDialogs::ask_text(QWidget* owner, const QString& title,
                                               const QString& label, const QString& initial) {
    bool accepted = false;
    const QString text =
        QInputDialog::getText(owner, title, label, QLineEdit::Normal, initial, &accepted);
    if (!accepted) return std::nullopt;
    return text;
}

}  // namespace pixmerle::ui
