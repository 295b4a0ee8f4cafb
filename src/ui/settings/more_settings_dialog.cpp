/*
 * Builds a dialog holding a tab widget above a Close button. Other parts of the window build their
 * pages and hand them to add_page, and set_pages_enabled locks each page widget in turn rather
 * than the tab widget itself.
 */
#include "ui/settings/more_settings_dialog.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/text/window_catalogue.h"

namespace pixmerle::ui {

MoreSettingsDialog::MoreSettingsDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgMoreSettings"));
    setWindowTitle(WindowText::tr("更多设置"));
    auto* layout = new QVBoxLayout(this);
    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    layout->addWidget(pages);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(WindowText::tr("关闭"));
    // Close emits rejected, so closing hides the dialog through reject; the pages stay children of
    // the dialog, and their controls keep their values.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void MoreSettingsDialog::add_page(const QString& title, QWidget* page) {
    pages->addTab(page, title);
}

bool MoreSettingsDialog::has_pages() const { return pages->count() > 0; }

void MoreSettingsDialog::set_pages_enabled(bool enabled) {
    // The tabs stay: every page can still be read while locked.
    for (int page = 0; page < pages->count(); ++page) pages->widget(page)->setEnabled(enabled);
}

}  // namespace pixmerle::ui
