// TfrmMain, the program's only working window: the image list with its type filters, the
// preview, the three resize pages, the output folder, the start button of the batch and
// the status strip (web-page link, version label, the hidden download strip).
//
// Every control is a public member named as its objectName, so tests and the update
// agent reach them directly. The window is also the batch's host while a run goes on.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "batch/save_image.h"
#include "ui/resize_pages.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QToolButton;

namespace pixmerle {
class TDM;
}

namespace pixmerle::ui {

class ClickLabel;
class FileDialogs;
class ImageListModel;

struct MainWindowServices {
    const TDM& dm;            // AppPath, OutputDir and the settings file
    FileDialogs& dialogs;     // the open dialog and the folder chooser
    std::string product_url;  // opened by the web-page label
    // Opens an address with the desktop's default handler; throws Error on failure.
    std::function<void(const std::string&)> open_url;
};

class TfrmMain : public QWidget, public ResizePages, private BatchHost {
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
    QCheckBox* cbJPG = nullptr;
    QCheckBox* cbPNG = nullptr;
    QCheckBox* cbBMP = nullptr;
    QCheckBox* cbGIF = nullptr;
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
    // List and preview
    QLabel* Image1 = nullptr;
    QTableView* ListView1 = nullptr;
    ImageListModel* imageList = nullptr;

    // True while a batch run is in progress.
    bool batch_running() const { return batch_running_; }

  public slots:
    void btnAddClick();
    void btnDirClick();
    void btnBatchClick();
    void ListView1Click();
    void Label6Click();

  signals:
    void formShown();       // the end of FormShow
    void formDestroying();  // FormDestroy, while every control still exists

  protected:
    void showEvent(QShowEvent* event) override;
    // While a run goes on, closing only asks it to stop; the window closes once the run
    // has ended, so nothing is destroyed under the running loop.
    void closeEvent(QCloseEvent* event) override;

  private:
    void build_layout();
    void FormShow();

    // BatchHost
    void process_pending_events() override;
    bool stop_requested() override;
    std::filesystem::path row_path(int row) override;
    ResizeRule current_rule() override;
    std::string output_dir_text() override;
    void mark_done(int row) override;

    MainWindowServices services_;
    bool shown_once_ = false;
    bool batch_running_ = false;
    bool close_requested_ = false;
    // Counts list replacements, so a run can tell that the rows it addresses are gone.
    unsigned list_generation_ = 0;
    unsigned run_list_generation_ = 0;
};

}  // namespace pixmerle::ui
