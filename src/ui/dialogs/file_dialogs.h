// The window's dialogs that ask for something (two file dialogs, a name) behind one
// interface, so tests can script them.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace pixmerle::ui {

class FileDialogs {
  public:
    virtual ~FileDialogs() = default;
    // Lets the user pick several existing files. `filter` holds "description|pattern;..."
    // entries joined by "|" (e.g. "图片文件|*.png;|其他|*.webp;"), one dialog line each. The full
    // paths in selection order (names that are not UTF-8 as their bytes, path_bytes.h), or
    // nothing when the dialog was cancelled. Each dialog opens in the folder `start` (empty:
    // where the dialog itself chooses).
    virtual std::optional<QStringList> open_files(QWidget* owner, const QString& filter,
                                                  const QString& start) = 0;
    // Lets the user pick (or type, or create) a folder under `title`, as open_files gives
    // paths. Nothing on cancel.
    virtual std::optional<QString> choose_folder(QWidget* owner, const QString& title,
                                                 const QString& start) = 0;
    // Asks for a line of text under `title`, `label` beside the field, starting as
    // `initial`. Nothing on cancel.
    virtual std::optional<QString> ask_text(QWidget* owner, const QString& title,
                                            const QString& label, const QString& initial) = 0;
};

// The real dialogs: QFileDialog, resizable, several files (it has no read-only box); the folder
// chooser accepts typed paths and offers a new-folder button.
class QtFileDialogs : public FileDialogs {
  public:
    std::optional<QStringList> open_files(QWidget* owner, const QString& filter,
                                          const QString& start) override;
    std::optional<QString> choose_folder(QWidget* owner, const QString& title,
                                         const QString& start) override;
    std::optional<QString> ask_text(QWidget* owner, const QString& title, const QString& label,
                                    const QString& initial) override;
};

// "图片文件|*.jpg;*.jpeg;" as QFileDialog spells it: "图片文件 (*.jpg *.jpeg)"; several
// entries become lines joined by ";;".
QString qt_name_filter(const QString& filter);

}  // namespace pixmerle::ui
