/*
 * Builds the rotate and flip choice boxes from their rows and binds them. It also derives the
 * combined orientation from what the boxes show.
 */
#include "ui/settings/picture_settings_page.h"

#include <QComboBox>
#include <QFormLayout>
#include <utility>

namespace pixmerle::ui {
namespace {

const SettingRow& row(std::string_view name) { return *find_setting(name); }

}  // namespace

PictureSettingsPage::PictureSettingsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pgPicture"));
    cmbRotate = make_choice_box(row("rotate"), this, "cmbRotate");
    cmbFlip = make_choice_box(row("flip"), this, "cmbFlip");

    auto* form = new QFormLayout(this);
    form->addRow(label_of(row("rotate")), cmbRotate);
    form->addRow(label_of(row("flip")), cmbFlip);

    for (QComboBox* box : {cmbRotate, cmbFlip}) {
        connect(box, &QComboBox::activated, this, &PictureSettingsPage::edited);
        // currentIndexChanged also fires on changes made by a binding, so turned follows presets
        // and config.ini, while edited follows only the user's activation.
        connect(box, &QComboBox::currentIndexChanged, this, &PictureSettingsPage::turned);
    }
}

Orientation PictureSettingsPage::turn() const {
    // The boxes' data go through the rows' setters into a scratch RunSettings, so turn_of receives
    // them just as the command line would set them.
    RunSettings settings;
    for (const auto& [name, box] : {std::pair{"rotate", cmbRotate}, std::pair{"flip", cmbFlip}})
        row(name).set(settings, box->currentData().toString().toStdString());
    return turn_of(settings.image);
}

SettingBindings PictureSettingsPage::bindings(const Changed& changed) {
    return {bind_choice_box(row("rotate"), cmbRotate, changed),
            bind_choice_box(row("flip"), cmbFlip, changed)};
}

}  // namespace pixmerle::ui
