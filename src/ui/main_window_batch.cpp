// The start button: the checks, then a run on worker threads with its progress, its stop
// and its statuses; the summary or the error box when it ends.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include "base/error.h"
#include "base/file_types.h"
#include "batch/batch_texts.h"
#include "batch/rule/validation.h"
#include "batch/run/batch_summary.h"
#include "common/messages.h"
#include "ui/batch_relay.h"
#include "ui/image_list_entry.h"
#include "ui/image_list_model.h"
#include "ui/main_window.h"
#include "ui/more_settings_dialog.h"
#include "ui/metadata_settings.h"
#include "ui/output_format_choice.h"
#include "ui/path_bytes.h"

namespace pixmerle::ui {

namespace {

QString count_text(int done, int total) { return QStringLiteral("%1 / %2").arg(done).arg(total); }

// The run as the controls hold it now: its folder, rule, output format and rows.
BatchRequest read_batch_request(const TfrmMain& w) {
    BatchRequest request;
    request.output_dir_text = path_bytes(shown_path_of(*w.edtDir)).toStdString();
    request.rule = read_resize_rule(w);
    request.image.output_format = format_for_extension(chosen_output_extension(*w.cmbFormat));
    w.metadataSettings->apply_to(request.image);
    for (int row = 0; row < w.imageList->count(); ++row)
        request.sources.push_back(to_fs_path(w.imageList->entry(row).path));
    return request;
}

}  // namespace

void TfrmMain::btnBatchClick() {
    if (!busy_.idle()) return;
    // Read once: the checks pass the very values the run is given.
    BatchRequest request = read_batch_request(*this);
    CheckResult check;
    try {
        check = check_batch_request(request.output_dir_text,
                                    static_cast<int>(request.sources.size()), request.rule);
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
    start_run(std::move(request));
}

void TfrmMain::start_run(BatchRequest request) {
    for (int row = 0; row < static_cast<int>(request.sources.size()); ++row)
        imageList->set_status(row, QString::fromUtf8(kStatusPending));
    busy_.begin(Activity::Batch);
    run_output_dir_text_ = request.output_dir_text;
    run_done_ = 0;
    run_ = std::make_unique<BatchRelay>(std::move(request));
    ProgressBar2->setRange(0, run_->total());
    ProgressBar2->setValue(0);
    lbBatchCount->setText(count_text(0, run_->total()));
    pnlBatch->show();
    connect(run_.get(), &BatchRelay::imageDone, this, &TfrmMain::show_row_done);
    connect(run_.get(), &BatchRelay::finished, this, &TfrmMain::end_run);
    run_->start();
}

void TfrmMain::btnStopClick() {
    if (run_) run_->stop();
}

void TfrmMain::show_row_done(int row, RowOutcome outcome, const QString& error) {
    switch (outcome) {
        case RowOutcome::Written:
            imageList->set_status(row, QString::fromUtf8(kStatusDone), error);
            break;
        case RowOutcome::Skipped:
            imageList->set_status(row, QString::fromUtf8(kStatusSkipped));
            break;
        case RowOutcome::Failed:
            imageList->set_status(row, QString::fromUtf8(kStatusFailed), error);
            break;
    }
    ++run_done_;
    lbBatchCount->setText(count_text(run_done_, run_->total()));
    ProgressBar2->setValue(run_done_);
    ListView1->scrollTo(imageList->index(row, 0));
}

void TfrmMain::end_run(const BatchRunOutcome& outcome) {
    // Deleted from the event loop: this is called from one of the run's own signals.
    run_.release()->deleteLater();
    pnlBatch->hide();
    if (!close_requested_) {
        if (outcome.first_error) {
            ShowError(std::string(kErrorPrefix) + *outcome.first_error);
        } else {
            ShowInfo(batch_summary_text(outcome.written, run_output_dir_text_));
        }
    }
    busy_.end();
    // The close asked for during the run is carried out now, from the event loop.
    if (close_requested_) QTimer::singleShot(0, this, &QWidget::close);
}

void TfrmMain::lock_run_controls(Activity activity) {
    const bool idle = activity == Activity::Idle;
    for (QWidget* control :
         std::initializer_list<QWidget*>{PageControl1, edtDir, btnDir, btnAdd, cbJPG, cbPNG, cbBMP,
                                         cbGIF, cmbFormat, metadataSettings->cmbMetadata,
                                         btnBatch}) {
        control->setEnabled(idle);
    }
    dlgMoreSettings->set_pages_enabled(idle);
}

}  // namespace pixmerle::ui
