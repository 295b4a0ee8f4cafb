/*
 * Constructs and wires the main window and handles its first show, its close, the remembered
 * window place and splitter, the output folder chooser and the web-page link. The constructor
 * builds every control first, then connects keys, menus and the new-size column. It then sizes and
 * centres the window, and only then applies the remembered place, so a valid stored place wins.
 * The setting bindings exist only after these steps; the preset choice's bindings are filtered
 * from them. Stored settings and the output folder are applied on the first show, not at
 * construction.
 */
#include "ui/window/main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <filesystem>
#include <system_error>

#include "base/error.h"
#include "base/path_text.h"
#include "batch/batch_texts.h"
#include "common/messages.h"
#include "common/settings_file.h"
#include "common/text_trim.h"
#include "common/version_text.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/list/image_list_model.h"
#include "ui/list/path_bytes.h"
#include "ui/preview/preview_worker.h"
#include "ui/preview/size_probe.h"
#include "ui/run/batch_relay.h"
#include "ui/settings/metadata_settings.h"
#include "ui/settings/naming_settings_page.h"
#include "ui/settings/output_format_choice.h"
#include "ui/settings/output_settings_page.h"
#include "ui/settings/picture_settings_page.h"
#include "ui/settings/preset_choice.h"
#include "ui/settings/window_settings.h"
#include "ui/text/window_catalogue.h"
#include "ui/window/click_label.h"
#include "ui/window/glyphs.h"
#include "ui/window/main_window_texts.h"

namespace pixmerle::ui {

namespace {

// The starting client size; restore_layout replaces it when a usable rectangle is stored.
constexpr QSize kClientSize(1159, 663);
constexpr int kTextPixels = 13;

QFont window_font() {
    QFont font;
    // The design face first, then CJK faces found on Linux desktops.
    font.setFamilies({QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"),
                      QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Source Han Sans SC")});
    // A pixel size, not a point size, so text stays 13 pixels high whatever the screen's density.
    font.setPixelSize(kTextPixels);
    return font;
}

void show_error_with_prefix(const Error& error) {
    ShowError(std::string(kErrorPrefix) + error.what());
}

// "x,y,width,height" of a remembered window rectangle; nullopt when it is not that.
std::optional<QRect> rect_from_text(const std::string& text) {
    // "10,20,800,600" gives QRect(10, 20, 800, 600), and blanks around the numbers are trimmed.
    // "10,20,800" or "a,20,800,600" give nullopt.
    const QStringList parts = QString::fromStdString(text).split(QLatin1Char(','));
    if (parts.size() != 4) return std::nullopt;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool number = false;
        values[i] = parts[i].trimmed().toInt(&number);
        if (!number) return std::nullopt;
    }
    return QRect(values[0], values[1], values[2], values[3]);
}

// A remembered place is used only where some screen shows part of the window.
bool on_a_screen(const QRect& rect) {
    // Any overlap with a screen's available area is enough, so a window mostly off-screen is still
    // restored.
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(rect)) return true;
    return false;
}

}  // namespace

TfrmMain::TfrmMain(MainWindowServices services, QWidget* parent)
    : QWidget(parent),
      services_(std::move(services)),
      preview_worker_(std::make_unique<PreviewWorker>()),
      size_probe_(std::make_unique<SizeProbe>()) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Pixmerle"));
    setWindowIcon(QIcon(start_batch_glyph(64)));
    setFont(window_font());
    // The window background is painted white; autofill is needed for the palette's colour to be
    // drawn.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    // build_layout creates every control that the connections below use, so it must come first.
    build_layout();
    connect_keys_and_menus();
    connect_new_sizes();
    resize(kClientSize);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Centring uses rect() after resize, so the client size at this point is what gets
        // centred.
        move(screen->availableGeometry().center() - rect().center());
    }
    restore_layout();

    connect(btnAdd, &QPushButton::clicked, this, &TfrmMain::btnAddClick);
    connect(btnAddFolder, &QPushButton::clicked, this, &TfrmMain::btnAddFolderClick);
    connect(btnDir, &QToolButton::clicked, this, &TfrmMain::btnDirClick);
    // Bindings are made after connect_new_sizes, which is why the rule handler there checks
    // settings_ for emptiness.
    settings_ = setting_bindings();
    connect(cmbFormat, &QComboBox::activated, this, &TfrmMain::remember_settings_now);
    for (QCheckBox* box : {cbKeepAnimations, cbKeepGoing, cbKeepTransparency})
        connect(box, &QCheckBox::clicked, this, &TfrmMain::remember_settings_now);
    connect(pgOutputSettings, &OutputSettingsPage::edited, this, &TfrmMain::remember_settings_now);
    connect(pgPicture, &PictureSettingsPage::edited, this, &TfrmMain::remember_settings_now);
    connect(pgNaming, &NamingSettingsPage::edited, this, &TfrmMain::remember_settings_now);
    connect(metadataSettings, &MetadataSettings::edited, this,
            &TfrmMain::remember_settings_now);
    connect(ListView1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TfrmMain::sort_by_column);
    // The preset box gets only the bindings marked for presets, so this must follow the assignment
    // of settings_.
    presetChoice->set_bindings(
        bindings_where([](const SettingRow& setting) { return setting.in_presets(); }));
    connect(presetChoice, &PresetChoice::applied, this, &TfrmMain::remember_settings_now);
    connect(btnBatch, &QPushButton::clicked, this, &TfrmMain::btnBatchClick);
    connect(btnStop, &QPushButton::clicked, this, &TfrmMain::btnStopClick);
    connect(btnOpenOutput, &QPushButton::clicked, this, &TfrmMain::btnOpenOutputClick);
    connect(Label6, &ClickLabel::clicked, this, &TfrmMain::Label6Click);
    connect(&busy_, &BusyState::changed, this, &TfrmMain::lock_run_controls);
}

TfrmMain::~TfrmMain() {
    // The run is released first, then the probe and the preview worker. formDestroying is emitted
    // last, while the child controls still exist.
    run_.reset();         // a window destroyed mid-run still lets the images in progress finish
    size_probe_.reset();  // waits for the header being read
    // Waits for a preview being rendered, which is then never shown.
    preview_worker_.reset();
    emit formDestroying();
}

void TfrmMain::connect_keys_and_menus() {
    // Enter in a size field or on the start button starts the run.
    for (QLineEdit* field : {edtWidth_1, edtHeight_1, edtWidth_2, edtHeight_2, edtWidth_3,
                             edtHeight_3, edtWidth_4, edtHeight_4, edtEdge_5}) {
        connect(field, &QLineEdit::returnPressed, this, &TfrmMain::btnBatchClick);
    }
    // The filter catches Enter on the start button.
    btnBatch->installEventFilter(this);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &TfrmMain::btnStopClick);

    // A click previews the row; so does moving the selection with the keys (a mouse press
    // that moves it is left to the click, which follows).
    connect(ListView1, &QAbstractItemView::clicked, this, &TfrmMain::ListView1Click);
    connect(ListView1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        // The mouse check avoids a second preview: when a press moves the current row, the clicked
        // signal that follows does the preview.
        if (QGuiApplication::mouseButtons() == Qt::NoButton) ListView1Click();
    });
    connect(preview_worker_.get(), &PreviewWorker::rendered, this, &TfrmMain::preview_rendered);
    connect(preview_worker_.get(), &PreviewWorker::failed, this, &TfrmMain::preview_failed);
    // Drops arrive at the viewport, not the view, so both drop acceptance and the filter go there.
    ListView1->viewport()->setAcceptDrops(true);
    ListView1->viewport()->installEventFilter(this);
    Image1->installEventFilter(this);

    // The list's context menu; Delete removes the selected rows.
    auto* remove = new QAction(WindowText::tr(kRemoveRows), ListView1);
    remove->setObjectName(QStringLiteral("actRemove"));
    remove->setShortcut(QKeySequence::Delete);
    // With a widget shortcut, Delete acts only while the list has focus, and never takes the key
    // from the edits.
    remove->setShortcutContext(Qt::WidgetShortcut);
    connect(remove, &QAction::triggered, this, &TfrmMain::remove_selected_rows);
    auto* open_image = new QAction(WindowText::tr(kOpenImage), ListView1);
    open_image->setObjectName(QStringLiteral("actOpenImage"));
    connect(open_image, &QAction::triggered, this, [this] { open_selected(false); });
    auto* open_folder = new QAction(WindowText::tr(kOpenFolder), ListView1);
    open_folder->setObjectName(QStringLiteral("actOpenFolder"));
    connect(open_folder, &QAction::triggered, this, [this] { open_selected(true); });
    ListView1->addActions({remove, open_image, open_folder});
    ListView1->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The action is the receiver, so the connection ends with it. While busy, Delete and the menu
    // entry are disabled.
    connect(&busy_, &BusyState::changed, remove,
            [remove](Activity activity) { remove->setEnabled(activity == Activity::Idle); });
}

void TfrmMain::connect_new_sizes() {
    // Inclusive range: rows 3 to 5 give three paths.
    const auto paths_of = [this](int first, int last) {
        QStringList paths;
        for (int row = first; row <= last; ++row) paths.push_back(imageList->entry(row).path);
        return paths;
    };
    connect(imageList, &QAbstractItemModel::rowsInserted, this,
            [this, paths_of](const QModelIndex&, int first, int last) {
                size_probe_->request(paths_of(first, last));
            });
    connect(imageList, &QAbstractItemModel::modelReset, this, [this, paths_of] {
        // After a reset the probe's queue is dropped and every row is requested again; an empty
        // list requests nothing.
        size_probe_->clear();
        if (imageList->count() > 0) size_probe_->request(paths_of(0, imageList->count() - 1));
    });
    connect(size_probe_.get(), &SizeProbe::probed, imageList, &ImageListModel::add_probed_sizes);
    const auto show_rule = [this] {
        imageList->set_rule(read_resize_rule(*this), pgPicture->turn());
        // The rule can change before settings_ is filled, and the settings state is shown only
        // once bindings exist.
        if (!settings_.empty()) show_settings_state();
    };
    on_resize_rule_change(*this, this, show_rule);
    connect(pgPicture, &PictureSettingsPage::turned, this, show_rule);
    // Sets the column once now, so it is right before any edit or turn.
    imageList->set_rule(read_resize_rule(*this), pgPicture->turn());
}

void TfrmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // FormShow runs on the first show only; later show events only pass to QWidget.
    if (!shown_once_) {
        shown_once_ = true;
        FormShow();
    }
}

void TfrmMain::FormShow() {
    PageControl1->setCurrentIndex(0);
    edtDir->setFocus();
    Label7->setText(WindowText::tr(kVersionLabelHead) + QString::fromStdString(GetMajorVersion()));
    const std::string& remembered = services_.dm.OutputDir;
    std::error_code ignored;
    // The error_code overload makes a failed check count as "not a folder" instead of throwing; an
    // empty or missing folder leaves edtDir as built.
    if (!remembered.empty() && std::filesystem::is_directory(path_from_utf8(remembered), ignored)) {
        show_path(*edtDir, path_text(QByteArrayView(trim_blanks(remembered))));
    }
    restore_settings(settings_, services_.dm);
    show_settings_state();
    emit formShown();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // The question is asked only during a run and only once; No ignores the close and the run goes
    // on.
    if (run_ && !close_requested_ &&
        !AskYesNo(WindowText::tr("图片正在处理中。停止处理并关闭窗口吗？\n选择“否”继续处理。")
                      .toStdString())) {
        event->ignore();
        return;
    }
    // The run may have ended while the question was open.
    if (run_) {
        close_requested_ = true;
        btnStopClick();
        event->ignore();
        return;
    }
    // Only a close that goes ahead stores the layout.
    remember_layout();
    QWidget::closeEvent(event);
}

void TfrmMain::restore_layout() {
    if (const std::optional<std::string> text = services_.dm.setting(kWindowRectKey)) {
        const std::optional<QRect> rect = rect_from_text(*text);
        if (rect && on_a_screen(*rect)) {
            // A stored size smaller than the layout's minimum is widened to it.
            resize(rect->size().expandedTo(minimumSizeHint()));
            move(rect->topLeft());
        }
    }
    if (const std::optional<std::string> text = services_.dm.setting(kPreviewWidthKey)) {
        bool number = false;
        const int preview = QString::fromStdString(*text).toInt(&number);
        if (number && preview > 0) {
            const QList<int> sizes = splListPreview->sizes();
            // The two panes keep their total width and the preview gets the stored one: sizes 800
            // and 300 with a stored 400 become 700 and 400.
            splListPreview->setSizes({sizes[0] + sizes[1] - preview, preview});
        }
    }
}

void TfrmMain::remember_layout() {
    // pos() is the frame's corner and size() the client size, matching move() and resize() in
    // restore_layout.
    const QRect place(pos(), size());
    try {
        services_.dm.write_setting(kWindowRectKey, QStringLiteral("%1,%2,%3,%4")
                                                       .arg(place.x())
                                                       .arg(place.y())
                                                       .arg(place.width())
                                                       .arg(place.height())
                                                       .toStdString());
        // Index 1 is the preview pane, the one restore_layout gives back its width.
        services_.dm.write_setting(kPreviewWidthKey, std::to_string(splListPreview->sizes()[1]));
    } catch (const Error&) {
        // A settings file that cannot be written must not keep the window from closing.
    }
}

void TfrmMain::bring_to_front() {
    // A minimized window is restored first; raising and activating it alone would leave it
    // minimized.
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

void TfrmMain::btnDirClick() {
    // At the output folder shown, so that a folder beside or under it is one step away.
    const auto chosen =
        services_.dialogs.choose_folder(this, WindowText::tr(kOutputFolderTitle), edtDir->text());
    if (!chosen) return;
    // The chosen path is trimmed of blanks, and the same trimmed text is both shown and stored.
    const QByteArray chosen_bytes = path_bytes(*chosen);
    const std::string folder = trim_blanks(
        std::string_view(chosen_bytes.constData(), static_cast<std::size_t>(chosen_bytes.size())));
    show_path(*edtDir, path_text(QByteArrayView(folder)));
    try {
        services_.dm.write_output_dir(folder);
    } catch (const Error& error) {
        // A failed write is reported, but edtDir keeps showing the chosen folder.
        show_error_with_prefix(error);
    }
}

void TfrmMain::Label6Click() {
    try {
        // open_url throws Error on failure, and that error is shown with the common prefix.
        services_.open_url(services_.product_url);
    } catch (const Error& error) {
        show_error_with_prefix(error);
    }
}

}  // namespace pixmerle::ui
