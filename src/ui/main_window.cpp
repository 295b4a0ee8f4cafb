/*
 * Builds and wires the main window. The constructor sets the title, icon, font and a white
 * background, builds the layout, connects keys and menus, sizes the window and centres it, and
 * then connects the buttons. The first show restores the remembered output folder and format from
 * services_.dm, and the folder button and format box write new choices back there, reporting any
 * Error through ShowError. Closing during a run stops the run instead of closing. Destruction
 * drops the run and then the preview worker before emitting formDestroying.
 */
#include "ui/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <filesystem>
#include <system_error>

#include "base/error.h"
#include "base/path_text.h"
#include "batch/batch_texts.h"
#include "common/data_module.h"
#include "common/messages.h"
#include "common/text_trim.h"
#include "common/version_text.h"
#include "ui/batch_relay.h"
#include "ui/click_label.h"
#include "ui/file_dialogs.h"
#include "ui/glyphs.h"
#include "ui/image_list_model.h"
#include "ui/metadata_settings.h"
#include "ui/output_format_choice.h"
#include "ui/path_bytes.h"
#include "ui/preview_worker.h"
#include "ui/window_texts.h"

namespace pixmerle::ui {

namespace {

constexpr QSize kClientSize(1159, 663);
constexpr int kTextPixels = 13;

QFont window_font() {
    QFont font;
    // The design face first, then CJK faces found on Linux desktops.
    font.setFamilies({QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"),
                      QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Source Han Sans SC")});
    font.setPixelSize(kTextPixels);
    return font;
}

// Every error shown from this window gets kErrorPrefix in front of its message.
void show_error_with_prefix(const Error& error) {
    ShowError(std::string(kErrorPrefix) + error.what());
}

}  // namespace

TfrmMain::TfrmMain(MainWindowServices services, QWidget* parent)
    : QWidget(parent),
      services_(std::move(services)),
      preview_worker_(std::make_unique<PreviewWorker>()) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Pixmerle"));
    setWindowIcon(QIcon(start_batch_glyph(64)));
    setFont(window_font());
    // The window colour alone does not paint anything; autoFillBackground makes the widget fill
    // its background with that colour.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    // The layout has to exist first, because the connections after it use the widgets it creates.
    build_layout();
    connect_keys_and_menus();
    resize(kClientSize);
    // If there is no primary screen, the window is left where it is placed.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // This runs after resize, so the window is centred using its final size.
        move(screen->availableGeometry().center() - rect().center());
    }

    connect(btnAdd, &QPushButton::clicked, this, &TfrmMain::btnAddClick);
    connect(btnDir, &QToolButton::clicked, this, &TfrmMain::btnDirClick);
    connect(cmbFormat, &QComboBox::activated, this, &TfrmMain::cmbFormatChange);
    connect(btnBatch, &QPushButton::clicked, this, &TfrmMain::btnBatchClick);
    connect(btnStop, &QPushButton::clicked, this, &TfrmMain::btnStopClick);
    connect(Label6, &ClickLabel::clicked, this, &TfrmMain::Label6Click);
    connect(&busy_, &BusyState::changed, this, &TfrmMain::lock_run_controls);
}

TfrmMain::~TfrmMain() {
    run_.reset();  // a window destroyed mid-run still lets the images in progress finish
    // Waits for a preview being rendered, which is then never shown.
    preview_worker_.reset();
    emit formDestroying();
}

void TfrmMain::connect_keys_and_menus() {
    // Enter in a size field or on the start button starts the run.
    for (QLineEdit* field :
         {edtWidth_1, edtHeight_1, edtWidth_2, edtHeight_2, edtWidth_3, edtHeight_3}) {
        connect(field, &QLineEdit::returnPressed, this, &TfrmMain::btnBatchClick);
    }
    btnBatch->installEventFilter(this);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &TfrmMain::btnStopClick);

    // A click previews the row; so does moving the selection with the keys (a mouse press
    // that moves it is left to the click, which follows).
    connect(ListView1, &QAbstractItemView::clicked, this, &TfrmMain::ListView1Click);
    connect(ListView1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (QGuiApplication::mouseButtons() == Qt::NoButton) ListView1Click();
    });
    connect(preview_worker_.get(), &PreviewWorker::rendered, this, &TfrmMain::preview_rendered);
    connect(preview_worker_.get(), &PreviewWorker::failed, this, &TfrmMain::preview_failed);
    // The viewport takes drops and sends its events to this window's filter, which handles dropped
    // files.
    ListView1->viewport()->setAcceptDrops(true);
    ListView1->viewport()->installEventFilter(this);
    Image1->installEventFilter(this);

    // The list's context menu; Delete removes the selected rows.
    auto* remove = new QAction(QString::fromUtf8(kRemoveRows), ListView1);
    remove->setObjectName(QStringLiteral("actRemove"));
    remove->setShortcut(QKeySequence::Delete);
    // As a widget shortcut, Delete acts only while the list has focus, so Delete in a text field
    // still edits the text.
    remove->setShortcutContext(Qt::WidgetShortcut);
    connect(remove, &QAction::triggered, this, &TfrmMain::remove_selected_rows);
    auto* open_image = new QAction(QString::fromUtf8(kOpenImage), ListView1);
    open_image->setObjectName(QStringLiteral("actOpenImage"));
    connect(open_image, &QAction::triggered, this, [this] { open_selected(false); });
    auto* open_folder = new QAction(QString::fromUtf8(kOpenFolder), ListView1);
    open_folder->setObjectName(QStringLiteral("actOpenFolder"));
    connect(open_folder, &QAction::triggered, this, [this] { open_selected(true); });
    ListView1->addActions({remove, open_image, open_folder});
    // A right-click on the list shows the three actions added above as its menu.
    ListView1->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Both the menu item and the Delete key are disabled unless the busy state is Idle.
    connect(&busy_, &BusyState::changed, remove,
            [remove](Activity activity) { remove->setEnabled(activity == Activity::Idle); });
}

void TfrmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // FormShow runs only on the first show, not when the window is shown again after being hidden
    // or minimised.
    if (!shown_once_) {
        shown_once_ = true;
        FormShow();
    }
}

void TfrmMain::FormShow() {
    PageControl1->setCurrentIndex(0);
    edtDir->setFocus();
    Label7->setText(QString::fromUtf8(kVersionLabelHead) +
                    QString::fromStdString(GetMajorVersion()));
    const std::string& remembered = services_.dm.OutputDir;
    std::error_code ignored;
    // The remembered folder is shown only if it is non-empty and is still a directory; a failed
    // check counts as not a directory.
    if (!remembered.empty() && std::filesystem::is_directory(path_from_utf8(remembered), ignored)) {
        // The trimmed bytes go through path_text, so a folder name that is not valid UTF-8
        // survives being shown.
        show_path(*edtDir, path_text(QByteArrayView(trim_blanks(remembered))));
    }
    select_output_format(*cmbFormat, services_.dm.OutputFormat);
    metadataSettings->load();
    emit formShown();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    if (run_) {
        // close_requested_ records the close; the window stays open while the run stops.
        close_requested_ = true;
        run_->stop();
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TfrmMain::bring_to_front() {
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

void TfrmMain::btnDirClick() {
    const auto chosen =
        services_.dialogs.choose_folder(this, QString::fromUtf8(kOutputFolderTitle));
    if (!chosen) return;
    // The chosen folder is trimmed as bytes, and the same trimmed value is shown and stored, so
    // the field and the saved setting match.
    const QByteArray chosen_bytes = path_bytes(*chosen);
    const std::string folder = trim_blanks(
        std::string_view(chosen_bytes.constData(), static_cast<std::size_t>(chosen_bytes.size())));
    show_path(*edtDir, path_text(QByteArrayView(folder)));
    try {
        // The field already shows the new folder even if saving it fails.
        services_.dm.write_output_dir(folder);
    } catch (const Error& error) {
        show_error_with_prefix(error);
    }
}

void TfrmMain::cmbFormatChange() {
    try {
        // activated fires only on a user's choice, so select_output_format in FormShow does not
        // write the format back.
        services_.dm.write_output_format(chosen_output_extension(*cmbFormat));
    } catch (const Error& error) {
        show_error_with_prefix(error);
    }
}

void TfrmMain::Label6Click() {
    try {
        services_.open_url(services_.product_url);
    } catch (const Error& error) {
        show_error_with_prefix(error);
    }
}

}  // namespace pixmerle::ui
