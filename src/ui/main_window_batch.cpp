// The start button: the checks, then the run with the window as its host.
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "base/error.h"
#include "batch/batch_texts.h"
#include "batch/validation.h"
#include "common/messages.h"
#include "ui/image_list_model.h"
#include "ui/main_window.h"
#include "ui/window_texts.h"

namespace pixmerle::ui {

void TfrmMain::btnBatchClick() {
    CheckResult check;
    try {
        check = check_batch_request(output_dir_text(), imageList->count(), current_rule());
    } catch (const Error& error) {
        ShowError(error.what());
        return;
    }
    switch (check.outcome) {
        case CheckOutcome::Warning:
            ShowWarning(check.text);
            return;
        case CheckOutcome::Information:
            ShowInfo(check.text);
            return;
        case CheckOutcome::Passed:
            break;
    }

    btnBatch->setEnabled(false);
    batch_running_ = true;
    run_list_generation_ = list_generation_;
    try {
        const BatchOutcome outcome = SaveImage(imageList->count(), *this);
        if (!outcome.stopped) ShowInfo(batch_summary_text(outcome.written, output_dir_text()));
    } catch (const Error& error) {
        ShowError(std::string(kErrorPrefix) + error.what());
    }
    batch_running_ = false;
    btnBatch->setEnabled(true);
    // A close asked for during the run was held back; carry it out now that the loop is
    // gone, from the event loop rather than from inside this click.
    if (close_requested_) QTimer::singleShot(0, this, &QWidget::close);
}

void TfrmMain::process_pending_events() { QCoreApplication::processEvents(); }

bool TfrmMain::stop_requested() { return close_requested_; }

std::filesystem::path TfrmMain::row_path(int row) {
    if (list_generation_ != run_list_generation_ || row < 0 || row >= imageList->count()) {
        throw Error(kListReplacedDuringRun);
    }
    return to_fs_path(imageList->entry(row).path);
}

ResizeRule TfrmMain::current_rule() { return read_resize_rule(*this); }

std::string TfrmMain::output_dir_text() { return edtDir->text().toStdString(); }

void TfrmMain::mark_done(int row) {
    if (list_generation_ == run_list_generation_) {
        imageList->set_status(row, QString::fromUtf8(kStatusDone));
    }
}

}  // namespace pixmerle::ui
