// The image list's handlers: filling it from the open dialog and previewing a row.
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>

#include "base/error.h"
#include "common/messages.h"
#include "ui/file_dialogs.h"
#include "ui/image_list_filter.h"
#include "ui/image_list_model.h"
#include "ui/main_window.h"
#include "ui/preview.h"
#include "ui/window_texts.h"

namespace pixmerle::ui {

void TfrmMain::btnAddClick() {
    const QString filter = build_image_filter(
        {cbJPG->isChecked(), cbPNG->isChecked(), cbBMP->isChecked(), cbGIF->isChecked()});
    // No type box ticked: the dialog is not opened and the list stays as it was.
    if (filter_has_no_types(filter)) {
        ShowWarning(kNoImageTypeWarning);
        return;
    }
    const auto chosen = services_.dialogs.open_files(this, filter);
    if (!chosen) return;
    // Bumped before the rows are replaced, so a run can tell its row numbers no longer address its
    // files; a cancelled dialog leaves it unchanged.
    ++list_generation_;
    imageList->replace_all(make_image_entries(*chosen));
}

void TfrmMain::ListView1Click() {
    const QModelIndexList rows = ListView1->selectionModel()->selectedRows();
    if (imageList->count() == 0 || rows.isEmpty()) return;
    // Only the first selected row is previewed; an entry with an empty type leaves the current
    // preview untouched.
    const ImageEntry& entry = imageList->entry(rows.constFirst().row());
    if (entry.type.isEmpty()) return;

    const QSize surface = Image1->size();
    // Cleared first, so when rendering throws the preview shows white rather than the previous
    // file.
    Image1->setPixmap(QPixmap::fromImage(blank_preview(surface)));
    try {
        Image1->setPixmap(QPixmap::fromImage(render_preview(entry.path, entry.type, surface)));
    } catch (const Error& error) {
        ShowError(kPreviewErrorPrefix + std::string(error.what()));
    }
}

}  // namespace pixmerle::ui
