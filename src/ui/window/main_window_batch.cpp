// The start button: the checks, then a run on worker threads with its progress, its stop
// and its statuses; the summary or the error box when it ends. The keep-going box.
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include "base/error.h"
#include "batch/batch_texts.h"
#include "batch/rule/validation.h"
#include "batch/run/batch_summary.h"
#include "common/messages.h"
#include "common/settings_file.h"
#include "ui/list/image_list_entry.h"
#include "ui/list/image_list_model.h"
#include "ui/list/path_bytes.h"
#include "ui/run/batch_relay.h"
#include "ui/settings/metadata_settings.h"
#include "ui/settings/more_settings_dialog.h"
#include "ui/settings/naming_settings_page.h"
#include "ui/settings/output_format_choice.h"
#include "ui/settings/output_settings_page.h"
#include "ui/settings/preset_choice.h"
#include "ui/settings/window_settings.h"
#include "ui/text/utf8_qstring.h"
#include "ui/text/window_catalogue.h"
#include "ui/window/main_window.h"
#include "ui/window/main_window_texts.h"

namespace pixmerle::ui {

namespace {

QString count_text(int done, int total) { return QStringLiteral("%1 / %2").arg(done).arg(total); }

// The bar counts each image in this many steps, so that it moves inside slow images.
constexpr int kBarStepsPerImage = 100;

// The strip's text after a run: how many were written, skipped and failed.
QString counts_text(const BatchRunOutcome& outcome) {
    return WindowText::tr(kRunCounts).arg(outcome.written).arg(outcome.skipped).arg(outcome.failed);
}

// `text` in `label`, shortened in its middle to fit.
void set_elided(QLabel* label, const QString& text) {
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideMiddle, label->width()));
    label->setToolTip(text);
}

// The run as the controls hold it now: its folder, rule, output format and rows.
BatchRequest read_batch_request(const TfrmMain& w) {
    BatchRequest request;
    request.output_dir_text = path_bytes(shown_path_of(*w.edtDir)).toStdString();
    RunSettings settings;
    read_settings(w.settings(), settings);
    // A lowest quality without its limit is the command line's error; here it waits unused.
    if (settings.image.size_limit && settings.image.size_limit->max_bytes == 0)
        settings.image.size_limit.reset();
    request.rule = read_resize_rule(w);
    request.image = settings.image;
    request.keep_going = settings.keep_going;
    request.beside = w.pgNaming->beside();
    bool in_subfolders = false;
    for (int row = 0; row < w.imageList->count(); ++row) {
        const ImageEntry& entry = w.imageList->entry(row);
        request.sources.push_back(to_fs_path(entry.path));
        request.subfolders.push_back(to_fs_path(entry.subfolder));
        in_subfolders = in_subfolders || !entry.subfolder.isEmpty();
    }
    if (!in_subfolders) request.subfolders.clear();
    return request;
}

}  // namespace

void TfrmMain::btnBatchClick() {
    if (!busy_.idle()) return;
    // Read once: the checks pass the very values the run is given.
    BatchRequest request = read_batch_request(*this);
    CheckResult check;
    try {
        // Beside their sources the outputs need no output folder.
        check = check_batch_request(request.beside ? std::string(".") : request.output_dir_text,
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
    const std::string pattern = pgNaming->naming().pattern;
    if (const std::optional<PatternProblem> problem = pattern_problem(pattern)) {
        ShowWarning(pattern_problem_warning(*problem, pattern).toStdString());
        return;
    }
    if (request.beside && pattern_names_source(request.image.naming.pattern)) {
        ShowWarning(source_name_beside_warning().toStdString());
        return;
    }
    if (names_a_size_the_limit_may_change(request.image)) {
        ShowWarning(size_in_name_under_limit_warning().toStdString());
        return;
    }
    // Said before the run rather than found image by image.
    if (const int impossible = imageList->impossible_count();
        impossible > 0 && !AskYesNo(WindowText::tr(kImpossibleSizesQuestion)
                                        .arg(impossible)
                                        .toStdString()))
        return;
    remember_rule();
    start_run(std::move(request));
}

void TfrmMain::start_run(BatchRequest request) {
    for (int row = 0; row < static_cast<int>(request.sources.size()); ++row) {
        imageList->set_status(row, WindowText::tr(kStatusPending));
        imageList->set_written_as(row, {});
    }
    busy_.begin(Activity::Batch);
    run_output_dir_text_ = request.beside ? std::string(texts::kSummaryBesideSources)
                                          : request.output_dir_text;
    run_keep_going_ = request.keep_going;
    run_done_ = 0;
    stopping_ = false;
    in_progress_.clear();
    run_ = std::make_unique<BatchRelay>(std::move(request));
    pbRunProgress->setRange(0, run_->total() * kBarStepsPerImage);
    pbRunProgress->setValue(0);
    lbBatchCount->setText(count_text(0, run_->total()));
    set_elided(lbBatchFile, QString());
    btnStop->setEnabled(true);
    btnStop->show();
    btnOpenOutput->hide();
    pnlBatch->show();
    connect(run_.get(), &BatchRelay::imageStarted, this, &TfrmMain::show_row_started);
    connect(run_.get(), &BatchRelay::imageProgress, this, &TfrmMain::show_row_progress);
    connect(run_.get(), &BatchRelay::imageWritten, this, [this](int row, const QString& output) {
        imageList->set_written_as(row, shown_path(output));
    });
    connect(run_.get(), &BatchRelay::imageDone, this, &TfrmMain::show_row_done);
    connect(run_.get(), &BatchRelay::finished, this, &TfrmMain::end_run);
    run_->start();
}

void TfrmMain::btnStopClick() {
    if (!run_ || stopping_) return;
    run_->stop();
    // Said at once: the images in progress may take up to a row's time, or a library call's.
    stopping_ = true;
    btnStop->setEnabled(false);
    set_elided(lbBatchFile, WindowText::tr(kStoppingRun));
}

void TfrmMain::btnOpenOutputClick() {
    try {
        services_.open_url(run_output_dir_text_);
    } catch (const Error& error) {
        ShowError(WindowText::utf8(kOpenFailedPrefix) + error.what());
    }
}

void TfrmMain::show_row_started(int row) {
    in_progress_.emplace_back(row, 0.0);
    imageList->set_status(row, WindowText::tr(kStatusWorking));
    show_run_progress();
}

void TfrmMain::show_row_progress(int row, double done) {
    const auto image = std::find_if(in_progress_.begin(), in_progress_.end(),
                                    [row](const auto& entry) { return entry.first == row; });
    if (image == in_progress_.end()) return;
    image->second = std::max(image->second, done);  // two threads may tell a step late
    show_run_progress();
}

void TfrmMain::show_run_progress() {
    double partial = 0;
    for (const auto& [row, done] : in_progress_) partial += done;
    pbRunProgress->setValue(run_done_ * kBarStepsPerImage +
                            static_cast<int>(partial * kBarStepsPerImage));
    if (stopping_) return;
    // The slowest image in progress: the least done, the earliest started among equals.
    const auto slowest =
        std::min_element(in_progress_.begin(), in_progress_.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    set_elided(lbBatchFile,
               slowest == in_progress_.end()
                   ? QString()
                   : shown_path(QFileInfo(imageList->entry(slowest->first).path).fileName()));
}

void TfrmMain::show_row_done(int row, RowOutcome outcome, const QString& error) {
    std::erase_if(in_progress_, [row](const auto& entry) { return entry.first == row; });
    switch (outcome) {
        case RowOutcome::Written:
            imageList->set_status(row, WindowText::tr(kStatusDone), error);
            break;
        case RowOutcome::WrittenFirstFrameOnly:
            imageList->set_status(
                row, WindowText::tr(kStatusDone),
                WindowText::tr(kFirstFrameOnlyTip) + (error.isEmpty() ? "" : "\n" + error));
            break;
        case RowOutcome::Skipped:
            imageList->set_status(row, WindowText::tr(kStatusSkipped));
            break;
        case RowOutcome::Failed:
            imageList->set_status(row, WindowText::tr(kStatusFailed), error);
            break;
        case RowOutcome::Abandoned:  // pending again: nothing was written for it
            imageList->set_status(row, WindowText::tr(kStatusPending));
            show_run_progress();
            return;
    }
    ++run_done_;
    lbBatchCount->setText(count_text(run_done_, run_->total()));
    show_run_progress();
    // Down to the row, never back to the left: the columns the user scrolled to stay.
    QScrollBar* across = ListView1->horizontalScrollBar();
    const int scrolled = across->value();
    ListView1->scrollTo(imageList->index(row, 0));
    across->setValue(scrolled);
}

void TfrmMain::end_run(const BatchRunOutcome& outcome) {
    // Deleted from the event loop: this is called from one of the run's own signals.
    run_.release()->deleteLater();
    for (const auto& [row, done] : in_progress_)
        imageList->set_status(row, WindowText::tr(kStatusPending));
    in_progress_.clear();
    btnStop->hide();
    btnOpenOutput->setToolTip(qt_text(run_output_dir_text_));
    btnOpenOutput->show();
    set_elided(lbBatchFile, counts_text(outcome));
    if (!close_requested_) {
        if (outcome.first_error && !run_keep_going_) {
            ShowError(std::string(kErrorPrefix) + *outcome.first_error);
        } else {
            // The classic summary, then, when not all was written, the line that says why.
            std::string text = batch_summary_text(outcome.written, run_output_dir_text_);
            const std::string line = batch_outcome_line(outcome);
            if (!line.empty()) text += std::string(texts::kSummaryBreak) + line;
            if (outcome.failed > 0) {
                ShowWarning(text);
            } else {
                ShowInfo(text);
            }
        }
    }
    busy_.end();
    // The close asked for during the run is carried out now, from the event loop.
    if (close_requested_) QTimer::singleShot(0, this, &QWidget::close);
}

void TfrmMain::lock_run_controls(Activity activity) {
    const bool idle = activity == Activity::Idle;
    for (QWidget* control : std::initializer_list<QWidget*>{
             PageControl1, cbNoEnlarge, edtDir, btnDir, btnAdd, btnAddFolder, cbJPG, cbPNG, cbBMP,
             cbGIF, cmbFormat, presetChoice->combo, presetChoice->button, cbKeepTransparency,
             cbKeepAnimations, cbKeepGoing, metadataSettings->cmbMetadata, btnBatch}) {
        control->setEnabled(idle);
    }
    dlgMoreSettings->set_pages_enabled(idle);
    // Rows are addressed by position during a run: the order is kept until it ends.
    ListView1->horizontalHeader()->setSectionsClickable(activity != Activity::Batch);
    // The download's strip takes the place of the last run's counts.
    if (activity == Activity::Download) pnlBatch->hide();
}

}  // namespace pixmerle::ui
