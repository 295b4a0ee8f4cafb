// The settings that need more room than the left panel has, in one dialog that the
// button "更多设置…" opens: one page per subject, each built by the part of the window that
// owns those settings. The pages' controls live as long as the window, so a run reads
// them as it reads the left panel's; the dialog only shows and hides them.
#pragma once

#include <QDialog>

class QTabWidget;

namespace pixmerle::ui {

class MoreSettingsDialog : public QDialog {
    Q_OBJECT

  public:
    explicit MoreSettingsDialog(QWidget* parent);

    // Adds a page titled `title`; the dialog owns `page` from now on.
    void add_page(const QString& title, QWidget* page);
    bool has_pages() const;
    // Locked while a run goes on, as the left panel's controls are; the tabs stay usable,
    // so that each page can be read.
    void set_pages_enabled(bool enabled);

    QTabWidget* pages = nullptr;  // "pages"
};

}  // namespace pixmerle::ui
