/*
 * Puts the metadata choice straight on the window's left panel and the colour and keep-date
 * controls on a page of the more-settings dialog, each built from its setting row. A user change
 * on any of the three emits edited, and bindings ties each control to its row through the binding
 * helpers, passing changed along.
 */
#include "ui/settings/metadata_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>

#include "codecs/registry.h"
#include "ui/settings/more_settings_dialog.h"
#include "ui/text/utf8_qstring.h"
#include "ui/text/window_catalogue.h"
#include "ui/window/control_factory.h"
#include "ui/window/left_panel_band.h"

namespace pixmerle::ui {
namespace {

// Each name used here must be one find_setting finds; its result is dereferenced unchecked.
const SettingRow& row(std::string_view name) { return *find_setting(name); }

// The names of the formats whose outputs carry neither metadata nor a profile.
QString formats_without_metadata() {
    // Walks all_codecs in order and lists each codec whose carries_metadata is false, so both
    // tooltips below name the same formats.
    QStringList names;
    for (const Codec* codec : all_codecs())
        if (!codec->carries_metadata) names << qt_text(codec->name);
    return WindowText::listed(names);
}

}  // namespace

// Parented to the panel, so this object lives as long as the panel does.
MetadataSettings::MetadataSettings(QWidget* panel, MoreSettingsDialog& dialog) : QObject(panel) {
    caption = make_label(panel, "lbMetadataCaption", label_of(row("metadata")),
                         left_band::kMetadataCaption);
    cmbMetadata = make_choice_box(row("metadata"), panel, "cmbMetadata");
    cmbMetadata->setGeometry(left_band::kMetadataChoice);
    cmbMetadata->setToolTip(WindowText::tr("EXIF、XMP、IPTC 与注释；%1 输出不带元数据")
                                .arg(formats_without_metadata()));

    // Made without a parent; dialog.add_page takes the page.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("pgColourAndDate"));
    auto* layout = new QFormLayout(page);
    cmbColour = make_choice_box(row("colour"), page, "cmbColour");
    cmbColour->setToolTip(WindowText::tr("%1 输出总是转换为 sRGB").arg(formats_without_metadata()));
    layout->addRow(label_of(row("colour")), cmbColour);
    cbKeepDate = new QCheckBox(label_of(row("keep-date")), page);
    cbKeepDate->setObjectName(QStringLiteral("cbKeepDate"));
    layout->addRow(cbKeepDate);
    dialog.add_page(WindowText::tr(kColourPageTitle), page);

    // activated and clicked come from the user, not from setCurrentIndex or setChecked, so setting
    // the controls in code does not emit edited.
    connect(cmbMetadata, &QComboBox::activated, this, &MetadataSettings::edited);
    connect(cmbColour, &QComboBox::activated, this, &MetadataSettings::edited);
    connect(cbKeepDate, &QCheckBox::clicked, this, &MetadataSettings::edited);
}

SettingBindings MetadataSettings::bindings(const Changed& changed) {
    return {bind_choice_box(row("metadata"), cmbMetadata, changed),
            bind_choice_box(row("colour"), cmbColour, changed),
            bind_check_box(row("keep-date"), cbKeepDate, changed)};
}

}  // namespace pixmerle::ui
