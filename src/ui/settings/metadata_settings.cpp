#include "ui/settings/metadata_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <functional>
#include <string>

#include "base/error.h"
#include "batch/run/image_settings.h"
#include "codecs/registry.h"
#include "common/messages.h"
#include "common/settings_file.h"
#include "ui/settings/more_settings_dialog.h"
#include "ui/text/utf8_qstring.h"
#include "ui/text/window_catalogue.h"
#include "ui/window/control_factory.h"
#include "ui/window/left_panel_band.h"

namespace pixmerle::ui {
namespace {

constexpr std::string_view kMetadataKey = "metadata";
constexpr std::string_view kColourKey = "colour";
constexpr std::string_view kKeepDateKey = "keepdate";

// The names of the formats whose outputs carry neither metadata nor a profile.
QString formats_without_metadata() {
    QStringList names;
    for (const Codec* codec : all_codecs())
        if (!codec->carries_metadata) names << qt_text(codec->name);
    return WindowText::listed(names);
}

QComboBox* make_combo(QWidget* parent, const char* name,
                      std::initializer_list<std::pair<const char*, const char*>> items) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    for (const auto& [text, stored] : items)
        combo->addItem(WindowText::tr(text), QString::fromLatin1(stored));
    return combo;
}

void select_stored(QComboBox& combo, const std::optional<std::string>& stored) {
    const int found = stored ? combo.findData(qt_text(*stored)) : -1;
    combo.setCurrentIndex(found < 0 ? 0 : found);
}

std::string stored_of(const QComboBox& combo) {
    return combo.currentData().toString().toStdString();
}

// A choice whose stored values are the option's values and whose first item is the
// default: given while another item is chosen.
OptionBinding choice_binding(const char* option, QComboBox* combo,
                             const std::function<void()>& save) {
    return {option,
            [combo]() -> std::optional<std::string> {
                if (combo->currentIndex() <= 0) return std::nullopt;
                return stored_of(*combo);
            },
            [combo, save](const std::string& value) {
                const int found = combo->findData(qt_text(value));
                if (found < 0) return false;
                combo->setCurrentIndex(found);
                save();
                return true;
            },
            [combo, save] {
                combo->setCurrentIndex(0);
                save();
            }};
}

}  // namespace

MetadataSettings::MetadataSettings(QWidget* panel, MoreSettingsDialog& dialog, const TDM& dm)
    : QObject(panel), dm_(dm) {
    caption = make_label(panel, "lbMetadataCaption", WindowText::tr(kMetadataCaptionText),
                         left_band::kMetadataCaption);
    cmbMetadata = make_combo(panel, "cmbMetadata",
                             {{kMetadataRemove, "none"},
                              {kMetadataKeep, "keep"},
                              {kMetadataWithoutLocation, "no-location"}});
    cmbMetadata->setGeometry(left_band::kMetadataChoice);
    cmbMetadata->setToolTip(WindowText::tr("EXIF、XMP、IPTC 与注释；%1 输出不带元数据")
                                .arg(formats_without_metadata()));

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("pgColourAndDate"));
    auto* layout = new QFormLayout(page);
    cmbColour = make_combo(page, "cmbColour", {{kColourToSrgb, "srgb"}, {kColourKeep, "keep"}});
    cmbColour->setToolTip(WindowText::tr("%1 输出总是转换为 sRGB").arg(formats_without_metadata()));
    layout->addRow(WindowText::tr("颜色"), cmbColour);
    cbKeepDate = new QCheckBox(WindowText::tr(kKeepDateText), page);
    cbKeepDate->setObjectName(QStringLiteral("cbKeepDate"));
    layout->addRow(cbKeepDate);
    dialog.add_page(WindowText::tr(kColourPageTitle), page);

    connect(cmbMetadata, &QComboBox::activated, this, &MetadataSettings::save);
    connect(cmbColour, &QComboBox::activated, this, &MetadataSettings::save);
    connect(cbKeepDate, &QCheckBox::toggled, this, &MetadataSettings::save);
}

void MetadataSettings::load() {
    select_stored(*cmbMetadata, dm_.setting(kMetadataKey));
    select_stored(*cmbColour, dm_.setting(kColourKey));
    const QSignalBlocker quiet(cbKeepDate);
    cbKeepDate->setChecked(dm_.setting(kKeepDateKey) == "1");
}

void MetadataSettings::apply_to(ImageSettings& settings) const {
    const std::string metadata = stored_of(*cmbMetadata);
    settings.metadata = metadata == "keep"          ? MetadataChoice::Keep
                        : metadata == "no-location" ? MetadataChoice::KeepWithoutLocation
                                                    : MetadataChoice::Remove;
    settings.keep_colours = stored_of(*cmbColour) == "keep";
    settings.keep_file_date = cbKeepDate->isChecked();
}

OptionBindings MetadataSettings::bindings() {
    const auto save = [this] { this->save(); };
    return {
        choice_binding("metadata", cmbMetadata, save),
        choice_binding("colour", cmbColour, save),
        {"keep-date",
         [this]() -> std::optional<std::string> {
             if (!cbKeepDate->isChecked()) return std::nullopt;
             return std::string();
         },
         [this](const std::string& value) {
             if (!value.empty()) return false;
             cbKeepDate->setChecked(true);  // saved by its toggled signal
             return true;
         },
         [this] { cbKeepDate->setChecked(false); }},
    };
}

void MetadataSettings::save() const {
    try {
        dm_.write_setting(kMetadataKey, stored_of(*cmbMetadata));
        dm_.write_setting(kColourKey, stored_of(*cmbColour));
        dm_.write_setting(kKeepDateKey, cbKeepDate->isChecked() ? "1" : "0");
    } catch (const Error& error) {
        ShowError(std::string(kErrorPrefix) + error.what());
    }
}

}  // namespace pixmerle::ui
