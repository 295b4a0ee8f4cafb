// The window's panels and controls: fixed positions inside each panel, docking between
// panels (the left panel, the status strip, the resize pages and the preview keep their
// size; the list and the preview surface take what changes; the splitter between the list
// and the preview lets the user move their border).
#include <QBoxLayout>
#include <QCheckBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>

#include "codecs/registry.h"
#include "common/settings_file.h"
#include "ui/list/image_list_model.h"
#include "ui/list/path_column_fit.h"
#include "ui/settings/language_settings_page.h"
#include "ui/settings/metadata_settings.h"
#include "ui/settings/more_settings_dialog.h"
#include "ui/settings/naming_settings_page.h"
#include "ui/settings/output_format_choice.h"
#include "ui/settings/output_settings_page.h"
#include "ui/settings/picture_settings_page.h"
#include "ui/settings/preset_choice.h"
#include "ui/settings/setting_binding.h"
#include "ui/text/utf8_qstring.h"
#include "ui/text/window_catalogue.h"
#include "ui/window/click_label.h"
#include "ui/window/control_factory.h"
#include "ui/window/glyphs.h"
#include "ui/window/left_panel_band.h"
#include "ui/window/main_window.h"
#include "ui/window/main_window_texts.h"

namespace pixmerle::ui {

namespace {

// Panel1 gets exactly this width; its controls are placed at absolute positions inside it, so
// btnAdd at x 10 with width 265 ends at 275 and leaves 6 pixels before the panel's edge.
constexpr int kLeftPanelWidth = 281;
// Panel2 keeps this height whatever the window's size. The run strip's controls fit inside it: the
// progress bar spans y 4 to 28 and the two buttons y 3 to 29.
constexpr int kStatusStripHeight = 31;
// Panel4, below the list and the preview, holds the resize pages at this fixed height; only the
// splitter above it grows or shrinks vertically.
constexpr int kResizePagesHeight = 175;
// This is both the preview's minimum width and its starting share of the splitter.
constexpr int kPreviewPanelWidth = 398;
// These are the widths of the two panels that can sit at the right of the status strip. The run
// strip's widest child, btnOpenOutput at x 456 with width 74, ends exactly at 530.
constexpr int kUpdateStripWidth = 426;
constexpr int kRunStripWidth = 530;
// The splitter's handle between the list and the preview takes no room, so the list keeps
// its classic 480 pixels at the design size; Qt widens a handle this thin for the mouse.
constexpr int kSplitterHandleWidth = 0;
// With a handle width of 0 this is 480, the list's starting share of the splitter. PathColumnFit
// also receives it.
constexpr int kDesignListWidth = 480 - kSplitterHandleWidth;
// Buttons and status labels set their text height in pixels, so it does not depend on the font's
// point size.
constexpr int kLargeTextPixels = 16;
// Below this the left panel's lowest control would be cut off.
constexpr int kLeftPanelMargin = 8;

// The formats whose animations a run can keep, as their codecs name them: "GIF、WebP".
QString animation_formats() {
    // Every codec is visited, and only those with a start_animation entry point are named. The
    // names are joined with WindowText::listed and used as the argument of the keep-animations
    // check box's text.
    QStringList names;
    for (const Codec* codec : all_codecs())
        if (codec->start_animation != nullptr) names << qt_text(codec->name);
    return WindowText::listed(names);
}

// Without a colour, the default QColor is invalid and the palette is left as it is. With a colour,
// autoFillBackground is needed, because a plain child widget does not paint its Window colour on
// its own.
template <typename Widget = QWidget>
Widget* make_panel(QWidget* parent, const char* name, const QColor& colour = QColor()) {
    auto* panel = new Widget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    if (colour.isValid()) {
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, colour);
        panel->setPalette(palette);
        panel->setAutoFillBackground(true);
    }
    return panel;
}

// No margins and no spacing, so a panel's children sit flush against its edges and against each
// other. A null owner makes a loose layout that must be nested with addLayout.
template <typename Layout>
Layout* bare_layout(QWidget* owner) {
    auto* layout = new Layout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// This changes only the size in a copy of the widget's own font, so family and weight carry over.
void set_pixel_size(QWidget* widget, int pixels) {
    QFont font = widget->font();
    font.setPixelSize(pixels);
    widget->setFont(font);
}

// WindowText is the palette role that labels draw their text in.
void set_text_colour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// The icon size is set to the pixmap's own size so that Qt draws the glyph unscaled.
QPushButton* make_glyph_button(QWidget* parent, const char* name, const QString& text,
                               const QPixmap& glyph, const QRect& geometry) {
    auto* button = new QPushButton(QIcon(glyph), text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setIconSize(glyph.size());
    button->setCursor(Qt::PointingHandCursor);
    set_pixel_size(button, kLargeTextPixels);
    return button;
}

}  // namespace

// Root is a vertical layout: an upper row, with the fixed-width Panel1 beside the stretching
// Panel3, above the fixed-height Panel2. The widgets are then built panel by panel. The last steps
// need earlier ones: the more-settings button's visibility waits until every page is added, and
// Panel1's minimum height comes from btnBatch's position.
void TfrmMain::build_layout() {
    auto* root = bare_layout<QVBoxLayout>(this);
    // This layout is created without an owner because addLayout on the next step makes it part of
    // root.
    auto* upper = bare_layout<QHBoxLayout>(nullptr);
    root->addLayout(upper);

    Panel1 = make_panel(this, "Panel1", QColor(0xFA, 0xFA, 0xFA));
    Panel1->setFixedWidth(kLeftPanelWidth);
    Panel3 = make_panel(this, "Panel3");
    upper->addWidget(Panel1);
    upper->addWidget(Panel3);
    // Panel2 is added to root after the upper row, so the status strip runs along the window's
    // bottom under both the left panel and Panel3.
    Panel2 = make_panel(this, "Panel2", QColor(0xF6, 0xF6, 0xF6));
    Panel2->setFixedHeight(kStatusStripHeight);
    root->addWidget(Panel2);

    // Panel3: the list and the preview above the resize pages.
    auto* middle = bare_layout<QVBoxLayout>(Panel3);
    splListPreview = new QSplitter(Qt::Horizontal, Panel3);
    splListPreview->setObjectName(QStringLiteral("splListPreview"));
    splListPreview->setHandleWidth(kSplitterHandleWidth);
    // Neither side can be dragged to nothing. Dragging stops at the preview's minimum width and at
    // the list's minimum width, which is set at the end of this method.
    splListPreview->setChildrenCollapsible(false);
    middle->addWidget(splListPreview);
    Panel6 = make_panel(splListPreview, "Panel6");
    // The preview panel is a QFrame so that it can draw the sunken one-pixel border. The 1-pixel
    // margins of its layout keep Image1 inside that line.
    Panel5 = make_panel<QFrame>(splListPreview, "Panel5");
    Panel5->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel5->setLineWidth(1);
    // The splitter gives the preview more room, never less than its classic width.
    Panel5->setMinimumWidth(kPreviewPanelWidth);
    splListPreview->addWidget(Panel6);
    splListPreview->addWidget(Panel5);
    // A window made wider or narrower changes the list; the preview keeps its width.
    splListPreview->setStretchFactor(0, 1);
    splListPreview->setStretchFactor(1, 0);
    // The starting split is 480 for the list and 398 for the preview.
    splListPreview->setSizes({kDesignListWidth, kPreviewPanelWidth});
    Panel4 = make_panel(Panel3, "Panel4");
    Panel4->setFixedHeight(kResizePagesHeight);
    middle->addWidget(Panel4);

    // Left panel
    btnAdd = make_glyph_button(Panel1, "btnAdd", WindowText::tr("添加图片"), add_images_glyph(24),
                               QRect(10, 5, 265, 41));
    // The four type boxes step down by 23 pixels: y 60, 83, 106, 129. Each starts checked, so
    // every type is included until the user clears one.
    cbJPG = make_check_box(Panel1, "cbJPG", WindowText::tr("包含 JPG\\JPEG 图片"),
                           QRect(12, 60, 191, 17), true);
    cbPNG = make_check_box(Panel1, "cbPNG", WindowText::tr("包含 PNG 图片"), QRect(12, 83, 191, 17),
                           true);
    cbBMP = make_check_box(Panel1, "cbBMP", WindowText::tr("包含 BMP 图片"),
                           QRect(12, 106, 191, 17), true);
    cbGIF = make_check_box(Panel1, "cbGIF", WindowText::tr("包含 GIF 图片"),
                           QRect(12, 129, 191, 17), true);
    // The band under the type boxes (left_panel_band.h).
    btnAddFolder = new QPushButton(WindowText::tr("添加文件夹"), Panel1);
    btnAddFolder->setObjectName(QStringLiteral("btnAddFolder"));
    // The band's rectangles come from left_panel_band.h, so that header decides where the folder
    // button, the format choice and the check boxes below it sit.
    btnAddFolder->setGeometry(left_band::kAddFolder);
    btnAddFolder->setCursor(Qt::PointingHandCursor);
    // The caption's text is the label of the "format" setting, so it is the same text the setting
    // has elsewhere.
    lbFormatCaption = make_label(Panel1, "lbFormatCaption", label_of(*find_setting("format")),
                                 left_band::kFormatCaption);
    cmbFormat = make_output_format_combo(Panel1, "cmbFormat", left_band::kFormatChoice);
    // The text's placeholder is filled with the formats animation_formats finds. The box starts
    // unchecked.
    cbKeepAnimations = make_check_box(Panel1, "cbKeepAnimations",
                                      WindowText::tr(kKeepAnimations).arg(animation_formats()),
                                      left_band::kKeepAnimations, false);
    cbKeepGoing = make_check_box(Panel1, "cbKeepGoing", label_of(*find_setting("keep-going")),
                                 left_band::kKeepGoing, false);
    // The preset choice's combo and button are among the controls a run disables.
    presetChoice = new PresetChoice(Panel1, services_.dm, services_.dialogs);
    cbKeepTransparency = make_check_box(
        Panel1, "cbKeepTransparency", label_of(*find_setting("keep-transparency")), left_band::kKeepTransparency,
        false);
    // The dialog exists before its pages are made, because the naming page is parented to it.
    // Pages appear in the order add_page is called.
    dlgMoreSettings = new MoreSettingsDialog(this);
    // The dialog's pages in tab order: naming, colour and date, the output quality, the
    // picture, then the language.
    pgNaming = new NamingSettingsPage(dlgMoreSettings);
    dlgMoreSettings->add_page(WindowText::tr("命名"), pgNaming);
    metadataSettings = new MetadataSettings(Panel1, *dlgMoreSettings);
    pgOutputSettings = new OutputSettingsPage;
    dlgMoreSettings->add_page(WindowText::tr("输出质量"), pgOutputSettings);
    pgPicture = new PictureSettingsPage;
    dlgMoreSettings->add_page(WindowText::tr("画面"), pgPicture);
    dlgMoreSettings->add_page(WindowText::tr("语言"),
                              new LanguageSettingsPage(services_.dm, dlgMoreSettings));
    btnMoreSettings = new QPushButton(WindowText::tr("更多设置…"), Panel1);
    btnMoreSettings->setObjectName(QStringLiteral("btnMoreSettings"));
    btnMoreSettings->setGeometry(left_band::kMoreSettings);
    btnMoreSettings->setCursor(Qt::PointingHandCursor);
    // QDialog::open shows the dialog window-modal and returns at once, so the click handler does
    // not block.
    connect(btnMoreSettings, &QPushButton::clicked, dlgMoreSettings, &QDialog::open);
    lbChangedSettings = make_label(Panel1, "lbChangedSettings", QString(),
                                   left_band::kChangedSettings);
    // The label wraps inside its band rectangle and starts hidden.
    lbChangedSettings->setWordWrap(true);
    lbChangedSettings->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    set_text_colour(lbChangedSettings, QColor(0xB0, 0x50, 0x00));
    lbChangedSettings->hide();
    Label8 = make_label(Panel1, "Label8", WindowText::tr("注：如有同名文件将忽略保存"),
                        QRect(12, 457, 169, 19));
    set_text_colour(Label8, Qt::red);
    // The output folder cannot be typed into. The run reads it through shown_path_of, and
    // add_files hands its text to collect_images.
    edtDir = new QLineEdit(Panel1);
    edtDir->setObjectName(QStringLiteral("edtDir"));
    edtDir->setGeometry(10, 512, 236, 27);
    edtDir->setReadOnly(true);
    edtDirLabel =
        attach_caption(edtDir, WindowText::tr("修改后的图片保存位置"), CaptionSide::Above);
    btnDir = new QToolButton(Panel1);
    btnDir->setObjectName(QStringLiteral("btnDir"));
    btnDir->setGeometry(248, 511, 27, 29);
    btnDir->setAutoRaise(true);
    btnDir->setIcon(QIcon(folder_glyph(18)));
    btnDir->setIconSize(QSize(18, 18));
    // The button is 41 pixels tall at y 552, so its bottom pixel is row 592; Panel1's minimum
    // height is derived from this at the end of the method.
    btnBatch = make_glyph_button(Panel1, "btnBatch", WindowText::tr("开始批量修改"),
                                 start_batch_glyph(24), QRect(10, 552, 265, 41));

    // Status strip
    Image3 = make_label(Panel2, "Image3", QString(), QRect(124, 9, 16, 16));
    Image3->setPixmap(web_page_glyph(16));
    Image3->setScaledContents(true);
    // The glyph is drawn over the strip's grey without a background of its own.
    Image3->setAttribute(Qt::WA_TranslucentBackground);
    Label6 = new ClickLabel(WindowText::tr("官网"), Panel2);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setGeometry(143, 5, 32, 21);
    Label6->setCursor(Qt::PointingHandCursor);
    Label7 = make_label(Panel2, "Label7", WindowText::tr("软件版本：V1"), QRect(237, 6, 100, 21));
    // Label6 is a ClickLabel, so it is cast to QLabel* to give the braced list a single element
    // type.
    for (QLabel* label : {static_cast<QLabel*>(Label6), Label7}) {
        set_text_colour(label, Qt::black);
        set_pixel_size(label, kLargeTextPixels);
    }
    // The leading stretch pushes pnlBatch and pnlUpdate to the strip's right end. A hidden panel
    // takes no room, so a shown one sits at the right.
    auto* strip = bare_layout<QHBoxLayout>(Panel2);
    strip->addStretch();
    pnlBatch = make_panel(Panel2, "pnlBatch");
    pnlBatch->setFixedWidth(kRunStripWidth);
    strip->addWidget(pnlBatch);
    // A run's file names and counts are middle-elided to this label's width of 190 pixels, and the
    // label's tooltip shows them whole.
    lbBatchFile = make_label(pnlBatch, "lbBatchFile", QString(), QRect(0, 6, 190, 19));
    lbBatchFile->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbBatchCount = make_label(pnlBatch, "lbBatchCount", QString(), QRect(196, 6, 90, 19));
    lbBatchCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pbRunProgress = new QProgressBar(pnlBatch);
    pbRunProgress->setObjectName(QStringLiteral("pbRunProgress"));
    pbRunProgress->setGeometry(292, 4, 160, 24);
    pbRunProgress->setTextVisible(false);
    // The stop and open-output buttons overlap at almost the same place. A run shows stop and
    // hides open; its end does the reverse, so only one is seen at a time.
    btnStop = new QPushButton(WindowText::tr(kStopRun), pnlBatch);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnStop->setGeometry(458, 3, 60, 26);
    btnStop->setCursor(Qt::PointingHandCursor);
    btnOpenOutput = new QPushButton(WindowText::tr(kOpenOutputFolder), pnlBatch);
    btnOpenOutput->setObjectName(QStringLiteral("btnOpenOutput"));
    btnOpenOutput->setGeometry(456, 3, 74, 26);
    btnOpenOutput->setCursor(Qt::PointingHandCursor);
    btnOpenOutput->hide();
    // The run strip stays hidden until a run starts. A download hides it again, to show its own
    // strip instead.
    pnlBatch->hide();
    pnlUpdate = make_panel(Panel2, "pnlUpdate");
    pnlUpdate->setFixedWidth(kUpdateStripWidth);
    strip->addWidget(pnlUpdate);
    lbUpdateTip = make_label(pnlUpdate, "lbUpdateTip", WindowText::tr("正在下载更新..."),
                             QRect(8, 7, 87, 19));
    ProgressBar1 = new QProgressBar(pnlUpdate);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(101, 4, 318, 24);
    pnlUpdate->hide();

    // Resize pages
    static_cast<ResizePages&>(*this) = build_resize_pages(Panel4, Panel1);

    // Preview
    auto* preview_frame = bare_layout<QVBoxLayout>(Panel5);
    // The margins leave room for the frame's one-pixel sunken border.
    preview_frame->setContentsMargins(1, 1, 1, 1);
    Image1 = make_panel<QLabel>(Panel5, "Image1", Qt::white);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // With Ignored size policy the label's pixmap never pushes the layout: a large preview cannot
    // widen the panel. The label's size, which previews are requested at, comes only from the
    // splitter.
    Image1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    preview_frame->addWidget(Image1);

    // Image list
    imageList = new ImageListModel(this);
    // The tooltip is computed per row from the current naming and format controls, so it changes
    // as the settings change without rebuilding the list.
    imageList->set_output_tip([this](int row) { return output_path_tip(row); });
    imageList->setObjectName(QStringLiteral("imageList"));
    ListView1 = new QTableView(Panel6);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setModel(imageList);
    ListView1->setShowGrid(true);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Rows are read-only in the view; they change only through the model's own calls.
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setWordWrap(false);
    ListView1->verticalHeader()->hide();
    ListView1->horizontalHeader()->setHighlightSections(false);
    // Every column starts at the width ImageListModel gives for it.
    for (int column = 0; column < ImageListModel::ColumnCount; ++column) {
        ListView1->setColumnWidth(column, ImageListModel::column_width(column));
    }
    const auto* path_fit =
        new PathColumnFit(ListView1, kDesignListWidth, &ImageListModel::column_width,
                          ImageListModel::StatusColumn + 1);
    // A header click sorts (sort_by_column); the indicator shows only once one has.
    ListView1->horizontalHeader()->setSectionsClickable(true);
    // The indicator stays hidden until sort_by_column shows it. Adding rows unsorted hides it
    // again.
    ListView1->horizontalHeader()->setSortIndicatorShown(false);
    // A long path is shortened in its middle; its tooltip shows it whole.
    ListView1->setTextElideMode(Qt::ElideMiddle);
    bare_layout<QVBoxLayout>(Panel6)->addWidget(ListView1);
    // The list's panel cannot shrink below the width PathColumnFit computes, so the splitter stops
    // there as well.
    Panel6->setMinimumWidth(path_fit->minimum_view_width());
    // The button is hidden when the dialog has no pages to show.
    btnMoreSettings->setVisible(dlgMoreSettings->has_pages());
    // With btnBatch's bottom at 592, this is 592 + 1 + 8 = 601 pixels.
    Panel1->setMinimumHeight(btnBatch->geometry().bottom() + 1 + kLeftPanelMargin);
}

}  // namespace pixmerle::ui
