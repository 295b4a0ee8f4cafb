// TfrmMain, the program's only working window: the image list with its type filters, the
// preview, the three resize pages, the output folder, the start button of the batch and
// the status strip (web-page link, version label, the hidden download strip).
//
// Every control is a public member named as its objectName, so tests and the update
// agent reach them directly.
//
// A run reads its rule, its folder and its rows once, at its start, and is done on worker
// threads (batch_run.h) while the window stays responsive: the controls that shape a run
// are locked meanwhile, the status strip shows its progress (within the images in
// progress, with the name of the slowest) and a stop button (Esc stops too; the images in
// progress are abandoned, and the strip says so at once), and each row's status tells what
// the run did with it. With "出错时继续" a failed image does not end the run. The strip
// keeps the run's counts until the next one starts. One busy state covers the run and the
// updater download, so neither can start during the other.
//
// The list's path column takes the room the other columns leave (at the design size, the
// classic widths); a splitter between the list and the preview, and the window's size and
// place, are remembered in config.ini. A header click sorts the list, which a run takes in
// the order shown.
//
// The current row's preview is rendered on a thread of its own (preview_worker.h) and
// drawn when it comes, if that row is still current and the preview's size unchanged.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/settings/setting_binding.h"
#include "ui/settings/resize_pages.h"
#include "ui/window/busy_state.h"

class QCheckBox;
class QSplitter;
class QCloseEvent;
class QComboBox;
class QFrame;
class QImage;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QShowEvent;
class QTableView;
class QToolButton;

namespace pixmerle {
class TDM;
struct BatchRequest;
struct BatchRunOutcome;
}  // namespace pixmerle

namespace pixmerle::ui {

class BatchRelay;
class MetadataSettings;
class MoreSettingsDialog;
class NamingSettingsPage;
class OutputSettingsPage;
class PictureSettingsPage;
class PresetChoice;
class ClickLabel;
class FileDialogs;
class ImageListModel;
class PreviewWorker;
class SizeProbe;
struct ImageEntry;
enum class RowOutcome;

struct MainWindowServices {
    const TDM& dm;            // AppPath, OutputDir and the settings file
    FileDialogs& dialogs;     // the open dialog and the folder chooser
    std::string product_url;  // opened by the web-page label
    // Opens an address with the desktop's default handler; throws Error on failure.
    std::function<void(const std::string&)> open_url;
};

class TfrmMain : public QWidget, public ResizePages {
    Q_OBJECT

  public:
    explicit TfrmMain(MainWindowServices services, QWidget* parent = nullptr);
    ~TfrmMain() override;  // FormDestroy: emits formDestroying()

    // Panels
    QWidget* Panel1 = nullptr;
    QWidget* Panel2 = nullptr;
    QWidget* Panel3 = nullptr;
    QWidget* Panel4 = nullptr;
    QFrame* Panel5 = nullptr;
    QWidget* Panel6 = nullptr;
    QWidget* pnlUpdate = nullptr;
    // Left panel
    QPushButton* btnAdd = nullptr;
    QPushButton* btnAddFolder = nullptr;  // "添加文件夹": appends a folder, its tree kept
    QCheckBox* cbJPG = nullptr;
    QCheckBox* cbPNG = nullptr;
    QCheckBox* cbBMP = nullptr;
    QCheckBox* cbGIF = nullptr;
    QLabel* lbFormatCaption = nullptr;     // "输出格式"
    QComboBox* cmbFormat = nullptr;        // the output format (output_format_choice.h)
    PresetChoice* presetChoice = nullptr;  // cmbPreset and btnPreset (preset_choice.h)
    // Transparent sources stay transparent where the output format can hold it.
    QCheckBox* cbKeepTransparency = nullptr;
    // The quality and size-limit page of dlgMoreSettings (output_settings_page.h).
    OutputSettingsPage* pgOutputSettings = nullptr;
    // The page of the turn after the EXIF one (picture_settings_page.h).
    PictureSettingsPage* pgPicture = nullptr;
    // Animated GIF and WebP sources stay animated (cfg/keepanimations).
    QCheckBox* cbKeepAnimations = nullptr;
    // "出错时继续": a failed image does not end the run; remembered in config.ini.
    QCheckBox* cbKeepGoing = nullptr;
    // What the outputs keep of their sources: cmbMetadata here, colour and date on a page
    // of dlgMoreSettings (metadata_settings.h).
    MetadataSettings* metadataSettings = nullptr;
    // "更多设置…": shown once some part of the window has added a page to the dialog.
    QPushButton* btnMoreSettings = nullptr;
    MoreSettingsDialog* dlgMoreSettings = nullptr;
    NamingSettingsPage* pgNaming = nullptr;  // its page "命名": pattern, taken names, subfolders
    // Under 更多设置…: which of the dialog's settings are not at their defaults
    // (changed_settings.h), hidden while none is.
    QLabel* lbChangedSettings = nullptr;
    QLabel* Label8 = nullptr;
    QLineEdit* edtDir = nullptr;
    QLabel* edtDirLabel = nullptr;
    QToolButton* btnDir = nullptr;
    QPushButton* btnBatch = nullptr;
    // Status strip
    QLabel* Image3 = nullptr;
    ClickLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* lbUpdateTip = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    // The run's strip, shown from a run's start until the next one or a download: the
    // slowest image's name (then "正在停止…" once stopped, then the run's counts), "n / total",
    // the bar (fractions of images included) and stop (hidden once the run has ended).
    QWidget* pnlBatch = nullptr;
    QLabel* lbBatchFile = nullptr;
    QProgressBar* pbRunProgress = nullptr;
    QLabel* lbBatchCount = nullptr;
    QPushButton* btnStop = nullptr;
    // Shown once the run has ended: opens its output folder with the desktop's file manager.
    QPushButton* btnOpenOutput = nullptr;
    // List and preview, side by side in splListPreview
    QSplitter* splListPreview = nullptr;
    QLabel* Image1 = nullptr;
    QTableView* ListView1 = nullptr;
    ImageListModel* imageList = nullptr;

    // True while a batch run is in progress.
    bool batch_running() const { return busy_.activity() == Activity::Batch; }
    // The one busy state of the window (the run, the updater download).
    BusyState& busy() { return busy_; }
    // Renders the previews off the window's thread (preview_worker.h).
    PreviewWorker& previews() { return *preview_worker_; }

    // Appends the images among `paths` (files and folders, filtered by the type boxes,
    // collect_images) that are not in the list yet, then shows one information box naming
    // the folders that added nothing (left_out_notice). During a run they are held back and
    // appended when it ends.
    void add_files(const QStringList& paths);
    // Shows the window in front of the others (a second start handed it files).
    void bring_to_front();
    // Every setting of the window, bound to its control.
    const SettingBindings& settings() const { return settings_; }

  public slots:
    void btnAddClick();
    // Appends the images of a chosen folder (as a drop does), each keeping its place.
    void btnAddFolderClick();
    void btnDirClick();
    // A setting changed: config.ini remembers every setting but the rule.
    void remember_settings_now();
    void btnBatchClick();
    void btnStopClick();
    void btnOpenOutputClick();
    void ListView1Click();
    void Label6Click();
    // Removes the selected rows (the Delete key and the list's context menu); refused
    // during a run.
    void remove_selected_rows();

  signals:
    void formShown();       // the end of FormShow
    void formDestroying();  // FormDestroy, while every control still exists
    // The current row's preview has been drawn (after a click, a key or a refit).
    void previewShown();

  protected:
    void showEvent(QShowEvent* event) override;
    // While a run goes on, closing asks first (AskYesNo): Yes stops the run and the window
    // closes once the images in progress are abandoned; No lets the run go on. Closing remembers the window's place and
    // the splitter in config.ini.
    void closeEvent(QCloseEvent* event) override;
    // Drops on the list, Enter on the start button, the preview's resizes.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void build_layout();
    // Every setting of the window, each bound to its control.
    SettingBindings setting_bindings();
    // A setting changed (by the user, a preset or config.ini): the note of changed
    // settings, the preset box's claim and the list's new sizes follow.
    void show_settings_state();
    // Those of settings_ whose row is `wanted`.
    SettingBindings bindings_where(bool (*wanted)(const SettingRow&)) const;
    void connect_keys_and_menus();
    // The list's new-size column follows the rule as it is typed and the rows as they come.
    void connect_new_sizes();
    void FormShow();
    // Keeps the rule of a run that starts (and never-enlarge) in config.ini, for the next
    // start's pages; a failed write is shown and the run goes on.
    void remember_rule();

    // The run
    void start_run(BatchRequest request);
    void show_row_started(int row);
    void show_row_progress(int row, double done);
    void show_row_done(int row, RowOutcome outcome, const QString& error);
    void show_run_progress();
    void end_run(const BatchRunOutcome& outcome);
    void remember_layout();
    void restore_layout();
    void lock_run_controls(Activity activity);

    // The list and the preview
    // Where row `row`'s output goes under the output folder, for its tooltip: the name by
    // the pattern as far as it is known before the run (the size tokens stay as written).
    QString output_path_tip(int row) const;
    void open_selected(bool folder);
    void sort_by_column(int column);
    void select_row_after_removal(int first_removed);
    void show_preview(const ImageEntry& entry);
    void refit_preview();
    void clear_preview();
    void preview_rendered(const QImage& preview);
    void preview_failed(const QString& message);
    bool previewing_current_row() const;

    MainWindowServices services_;
    BusyState busy_;
    SettingBindings settings_;
    SettingBindings dialog_settings_;  // those of settings_ on the dialog's pages
    std::unique_ptr<BatchRelay> run_;
    std::string run_output_dir_text_;  // the folder text the running batch was given, or
                                       // beside their sources, the summary's words for it
    int run_done_ = 0;
    bool run_keep_going_ = false;
    bool stopping_ = false;
    // The images in progress: row, the share done; in the order they started.
    std::vector<std::pair<int, double>> in_progress_;
    bool close_requested_ = false;
    // The folder of the last file or folder added, where the next add's dialog opens.
    QString last_pick_folder_;
    bool shown_once_ = false;
    // The previewed row's file, kept so that the preview refits by rendering it again.
    struct PreviewedFile {
        QString path;
        QString type;
    };
    std::optional<PreviewedFile> previewed_;
    bool preview_drawn_ = false;  // once drawn, a failed refit only clears the preview
    std::unique_ptr<PreviewWorker> preview_worker_;
    // Finds the sources' sizes for the list's new-size column.
    std::unique_ptr<SizeProbe> size_probe_;
};

}  // namespace pixmerle::ui
