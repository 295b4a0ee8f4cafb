// The image list's handlers: filling it (the open dialog, drops, handed-over files),
// sorting and removing rows, opening a row's file or folder, and previewing the current row.
#include <QAction>
#include <QCheckBox>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <algorithm>

#include "base/error.h"
#include "batch/rule/rule_label.h"
#include "batch/run/output_path.h"
#include "common/messages.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/list/dropped_files.h"
#include "ui/list/image_list_filter.h"
#include "ui/list/image_list_model.h"
#include "ui/list/left_out_notice.h"
#include "ui/list/path_bytes.h"
#include "ui/preview/preview.h"
#include "ui/preview/preview_worker.h"
#include "ui/settings/naming_settings_page.h"
#include "ui/settings/output_format_choice.h"
#include "ui/text/window_catalogue.h"
#include "ui/window/main_window.h"
#include "ui/window/main_window_texts.h"

namespace pixmerle::ui {

namespace {

// A file URL percent-encodes every byte of a name that is not valid UTF-8; decoded here
// to the bytes themselves (toLocalFile would replace them).
QStringList local_files(const QMimeData& data) {
    // Each local-file URL's path is taken still percent-encoded, so it is plain ASCII and toLatin1
    // loses nothing. It is then decoded to raw bytes, which path_text turns into the list's path
    // text. URLs that are not local files are dropped, so a drag of web links gives an empty list.
    QStringList paths;
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile())
            paths << path_text(
                QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
    }
    return paths;
}

// Rows added unsorted: the header no longer claims an order.
void forget_sort(QTableView& list) { list.horizontalHeader()->setSortIndicatorShown(false); }

}  // namespace

// The dialog replaces the whole list rather than appending to it, unlike a drop or a folder. A
// null result means the dialog was cancelled. An empty choice leaves the remembered folder as it
// was; otherwise the folder of the first chosen file is kept for next time.
void TfrmMain::btnAddClick() {
    const QString filter = build_image_filter(
        {cbJPG->isChecked(), cbPNG->isChecked(), cbBMP->isChecked(), cbGIF->isChecked()});
    if (filter_has_no_types(filter)) {
        ShowWarning(WindowText::utf8(kNoImageTypeWarning));
        return;
    }
    const auto chosen =
        services_.dialogs.open_files(this, open_dialog_filter(filter), last_pick_folder_);
    if (!chosen) return;
    if (!chosen->isEmpty()) last_pick_folder_ = QFileInfo(chosen->constFirst()).absolutePath();
    imageList->replace_all(make_image_entries(*chosen));
    forget_sort(*ListView1);
    clear_preview();
}

// absolutePath of a folder gives its parent, so choosing /a/b opens /a next time. The folder
// itself is appended through add_files.
void TfrmMain::btnAddFolderClick() {
    const auto chosen =
        services_.dialogs.choose_folder(this, WindowText::tr(kAddFolderTitle), last_pick_folder_);
    if (!chosen) return;
    last_pick_folder_ = QFileInfo(*chosen).absolutePath();
    add_files({*chosen});
}

// While the window is busy, the add is queued with when_idle, holding its own copy of the paths;
// on replay it runs these checks again. Each collected image keeps its subfolder, which later
// shapes the run's request and the output tooltip. The sort indicator is dropped only when
// append_new reports that at least one row went in.
void TfrmMain::add_files(const QStringList& paths) {
    if (paths.isEmpty()) return;
    if (!busy_.idle()) {
        busy_.when_idle([this, paths] { add_files(paths); });
        return;
    }
    const ImageTypeChoice types{cbJPG->isChecked(), cbPNG->isChecked(), cbBMP->isChecked(),
                                cbGIF->isChecked()};
    const CollectedFiles collected =
        collect_images(paths, types, pgNaming->include_subfolders(), edtDir->text());
    std::vector<ImageEntry> entries;
    for (const CollectedImage& image : collected.images) {
        entries.push_back(make_image_entry(image.path));
        entries.back().subfolder = image.subfolder;
    }
    if (imageList->append_new(std::move(entries)) > 0) forget_sort(*ListView1);
    // One box for the whole add, after the rows it did add are in the list.
    if (!collected.left_out.empty()) ShowInfo(left_out_notice(collected.left_out).toStdString());
}

// During a run the order must not change, because rows are addressed by position. Clicking a
// column for the first time gives ascending, clicking it again gives descending, and a third click
// gives ascending again, since descending does not match the test. Clicking another column always
// starts ascending.
void TfrmMain::sort_by_column(int column) {
    if (batch_running()) return;
    QHeaderView* header = ListView1->horizontalHeader();
    // A second click on the same column turns the order round.
    const Qt::SortOrder order = header->isSortIndicatorShown() &&
                                        header->sortIndicatorSection() == column &&
                                        header->sortIndicatorOrder() == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    header->setSortIndicator(column, order);
    header->setSortIndicatorShown(true);
    imageList->sort(column, order);
}

// An empty tooltip is returned when the naming pattern has a problem or when output_file_name
// throws. The row number given to the pattern is 1-based, so row 0 is named as 1 of count. Beside
// sources, the tooltip is the source's folder plus the name; otherwise it is the name under the
// row's subfolder, or the name alone.
QString TfrmMain::output_path_tip(int row) const {
    const OutputNaming naming = pgNaming->naming();
    if (pattern_problem(naming.pattern)) return {};
    const ImageEntry& entry = imageList->entry(row);
    const std::string rule = rule_label(read_resize_rule(*this));
    const NameFields fields{.row = static_cast<std::size_t>(row) + 1,
                            .rows = static_cast<std::size_t>(imageList->count()),
                            .rule = rule};
    try {
        const QString name = path_text(QByteArrayView(output_file_name(
            to_fs_path(entry.path), chosen_output_format(*cmbFormat), naming.pattern, fields)));
        if (pgNaming->beside())
            return shown_path(path_text(to_fs_path(entry.path).parent_path()) +
                              QLatin1Char('/') + name);
        return shown_path(entry.subfolder.isEmpty() ? name
                                                    : entry.subfolder + QLatin1Char('/') + name);
    } catch (const Error&) {
        return {};
    }
}

// Rows can only be removed when idle. The smallest selected row is noted before removal, because
// the model renumbers the rows that follow.
void TfrmMain::remove_selected_rows() {
    if (!busy_.idle()) return;
    std::vector<int> rows;
    for (const QModelIndex& index : ListView1->selectionModel()->selectedRows()) {
        rows.push_back(index.row());
    }
    if (rows.empty()) return;
    const int first_removed = *std::min_element(rows.begin(), rows.end());
    imageList->remove_rows(std::move(rows));
    clear_preview();
    select_row_after_removal(first_removed);
}

// With 6 rows, removing rows 2 and 3 leaves 4, and min(2, 3) selects the new row 2 (formerly row
// 4). Removing the last rows clamps the selection to the new last row.
void TfrmMain::select_row_after_removal(int first_removed) {
    if (imageList->count() == 0) return;
    // The row that took the first removed one's place, or the last: Delete can go on.
    const QModelIndex next = imageList->index(std::min(first_removed, imageList->count() - 1), 0);
    ListView1->selectionModel()->setCurrentIndex(
        next, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// With folder set, the folder holding the file is opened; otherwise the file itself. A failure to
// open is reported in an error box with the open-failed prefix.
void TfrmMain::open_selected(bool folder) {
    const QModelIndex current = ListView1->currentIndex();
    if (!current.isValid()) return;
    const QFileInfo file(imageList->entry(current.row()).path);
    const QString target = folder ? file.absolutePath() : file.absoluteFilePath();
    try {
        services_.open_url(target.toStdString());
    } catch (const Error& error) {
        ShowError(WindowText::utf8(kOpenFailedPrefix) + error.what());
    }
}

// Nothing is previewed unless the current row is also selected. A row whose type is empty is never
// previewed.
void TfrmMain::ListView1Click() {
    // Several rows may be selected (for Delete); the one previewed is the current one.
    const QModelIndex current = ListView1->currentIndex();
    if (imageList->count() == 0 || !current.isValid() ||
        !ListView1->selectionModel()->isRowSelected(current.row())) {
        return;
    }
    const ImageEntry& entry = imageList->entry(current.row());
    if (entry.type.isEmpty()) return;
    show_preview(entry);
}

// previewed_ is set before the request so that the reply is matched to this row. preview_drawn_ is
// reset so that a failure of this first draw is reported in a box.
void TfrmMain::show_preview(const ImageEntry& entry) {
    previewed_ = PreviewedFile{entry.path, entry.type};
    preview_drawn_ = false;
    // Blank until the row's own preview comes, so no other row's picture stands for it.
    Image1->setPixmap(QPixmap::fromImage(blank_preview(Image1->size())));
    preview_worker_->request(entry.path, entry.type, Image1->size());
}

// Only a row that is already being previewed is asked for again, at the label's current size.
void TfrmMain::refit_preview() {
    if (!previewed_) return;
    // The preview drawn for the old size stays until the new one comes.
    preview_worker_->request(previewed_->path, previewed_->type, Image1->size());
}

// The worker is cancelled and previewed_ is cleared, so any reply that still arrives fails
// previewing_current_row and is dropped.
void TfrmMain::clear_preview() {
    previewed_.reset();
    preview_worker_->cancel();
    Image1->clear();
}

// This compares paths, not row numbers, so a preview stays valid after a sort moves its row.
bool TfrmMain::previewing_current_row() const {
    const QModelIndex current = ListView1->currentIndex();
    return previewed_ && current.isValid() &&
           imageList->entry(current.row()).path == previewed_->path;
}

// A preview of the wrong size is dropped because a refit at the new size is already requested.
// previewShown is emitted only for a preview that is actually put in the label.
void TfrmMain::preview_rendered(const QImage& preview) {
    // A resize since the request has asked for a preview of the new size.
    if (!previewing_current_row() || preview.size() != Image1->size()) return;
    Image1->setPixmap(QPixmap::fromImage(preview));
    preview_drawn_ = true;
    emit previewShown();
}

// Only the first draw of a preview reports an error. Once a preview has been drawn, a failed refit
// just empties the label, and clearing previewed_ stops further refits.
void TfrmMain::preview_failed(const QString& message) {
    if (!previewing_current_row()) return;
    previewed_.reset();
    if (preview_drawn_) {
        Image1->clear();  // a refit that failed: the preview stays empty
        return;
    }
    ShowError(WindowText::utf8(kPreviewErrorPrefix) + message.toStdString());
}

// On the list's viewport, drags are accepted only when the window is idle and at least one local
// file is offered; these events are always consumed. A drop while busy is refused, not queued.
// Image1's resize is passed on so the label still resizes, and the refit is queued for after that.
// Return or Enter on btnBatch clicks it.
bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListView1->viewport()) {
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                auto* drag = static_cast<QDragMoveEvent*>(event);
                if (busy_.idle() && !local_files(*drag->mimeData()).isEmpty()) {
                    drag->acceptProposedAction();
                } else {
                    drag->ignore();
                }
                return true;
            }
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                if (!busy_.idle()) {
                    drop->ignore();
                    return true;
                }
                add_files(local_files(*drop->mimeData()));
                drop->acceptProposedAction();
                return true;
            }
            default:
                return false;
        }
    }
    if (watched == Image1 && event->type() == QEvent::Resize) {
        // After the label has its new size.
        QTimer::singleShot(0, this, &TfrmMain::refit_preview);
        return false;
    }
    if (watched == btnBatch && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnBatch->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace pixmerle::ui
