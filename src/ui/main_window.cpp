#include "ui/main_window.h"

#include <QCloseEvent>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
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
#include "ui/click_label.h"
#include "ui/file_dialogs.h"
#include "ui/glyphs.h"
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

void show_error_with_prefix(const Error& error) {
    ShowError(std::string(kErrorPrefix) + error.what());
}

}  // namespace

TfrmMain::TfrmMain(MainWindowServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Pixmerle"));
    setWindowIcon(QIcon(start_batch_glyph(64)));
    setFont(window_font());
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    build_layout();
    resize(kClientSize);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }

    connect(btnAdd, &QPushButton::clicked, this, &TfrmMain::btnAddClick);
    connect(btnDir, &QToolButton::clicked, this, &TfrmMain::btnDirClick);
    connect(btnBatch, &QPushButton::clicked, this, &TfrmMain::btnBatchClick);
    connect(Label6, &ClickLabel::clicked, this, &TfrmMain::Label6Click);
    connect(ListView1, &QAbstractItemView::clicked, this, &TfrmMain::ListView1Click);
}

TfrmMain::~TfrmMain() { emit formDestroying(); }

void TfrmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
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
    if (!remembered.empty() && std::filesystem::is_directory(path_from_utf8(remembered), ignored)) {
        edtDir->setText(QString::fromStdString(trim_blanks(remembered)));
    }
    emit formShown();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    if (batch_running_) {
        close_requested_ = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TfrmMain::btnDirClick() {
    const auto chosen =
        services_.dialogs.choose_folder(this, QString::fromUtf8(kOutputFolderTitle));
    if (!chosen) return;
    const std::string folder = trim_blanks(chosen->toStdString());
    edtDir->setText(QString::fromStdString(folder));
    try {
        services_.dm.write_output_dir(folder);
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
