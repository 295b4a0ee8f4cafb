// The window's settings of the table (setting_binding.h), each bound to its control: the
// rule and never-enlarge, the output format, kept transparency, kept animations, going on
// past errors, and the pages of the more-settings dialog. Presets save and apply those
// presets hold; config.ini remembers them all.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

#include "base/error.h"
#include "common/messages.h"
#include "common/settings_file.h"
#include "ui/list/image_list_model.h"
#include "ui/settings/changed_settings.h"
#include "ui/settings/metadata_settings.h"
#include "ui/settings/naming_settings_page.h"
#include "ui/settings/output_format_choice.h"
#include "ui/settings/output_settings_page.h"
#include "ui/settings/picture_settings_page.h"
#include "ui/settings/preset_choice.h"
#include "ui/settings/resize_pages.h"
#include "ui/window/main_window.h"

namespace pixmerle::ui {
namespace {

// A rule's row: given while the pages show its rule; applying it shows that rule (keeping
// never-enlarge and the one-side page's other field). No reset: a preset without a rule
// leaves the rule as it is.
SettingBinding rule_binding(const SettingRow& row, ResizePages& pages) {
    const auto shown = [&pages] {
        RunSettings settings;
        settings.rule = read_resize_rule(pages);
        return settings;
    };
    return {&row, [&row, shown] { return row.current(shown()); },
            [&row, &pages, shown](const std::string& value) {
                RunSettings settings = shown();
                // The one-side page keeps its other field whichever side is chosen.
                settings.rule.mode = ResizeMode::ByOneSide;
                settings.rule.width_text = pages.edtWidth_3->text().toStdString();
                settings.rule.height_text = pages.edtHeight_3->text().toStdString();
                try {
                    row.set(settings, value);
                } catch (const SettingError&) {
                    return false;
                }
                show_resize_rule(pages, settings.rule);
                return true;
            },
            [] {}};
}

// The format choice: its items are the registry's formats after "keep the source's".
SettingBinding format_binding(const SettingRow& row, QComboBox* combo) {
    return {&row,
            [combo]() -> std::optional<std::string> {
                const std::string extension = chosen_output_extension(*combo);
                if (extension.empty()) return std::nullopt;
                return extension;
            },
            [&row, combo](const std::string& value) {
                if (!takes(row, value)) return false;
                select_output_format(*combo, value);
                return true;
            },
            [combo] { select_output_format(*combo, ""); }};
}

// The keep-animations box: --animation keep while checked.
SettingBinding animation_binding(const SettingRow& row, QCheckBox* box) {
    return {&row,
            [box]() -> std::optional<std::string> {
                if (!box->isChecked()) return std::nullopt;
                return std::string("keep");
            },
            [&row, box](const std::string& value) {
                if (!takes(row, value)) return false;
                box->setChecked(value == "keep");
                return true;
            },
            [box] { box->setChecked(false); }};
}

const SettingRow& row(std::string_view name) { return *find_setting(name); }

}  // namespace

SettingBindings TfrmMain::setting_bindings() {
    SettingBindings bindings;
    for (const SettingRow& setting : setting_rows())
        if (setting.kind == SettingKind::Rule) bindings.push_back(rule_binding(setting, *this));
    bindings.push_back(bind_check_box(row("no-enlarge"), cbNoEnlarge));
    bindings.push_back(format_binding(row("format"), cmbFormat));
    bindings.push_back(bind_check_box(row("keep-transparency"), cbKeepTransparency));
    bindings.push_back(animation_binding(row("animation"), cbKeepAnimations));
    bindings.push_back(bind_check_box(row("keep-going"), cbKeepGoing));
    dialog_settings_.clear();
    for (const SettingBindings& part :
         {pgOutputSettings->bindings({}), pgNaming->bindings({}), metadataSettings->bindings({}),
          pgPicture->bindings({})})
        for (const SettingBinding& binding : part) {
            bindings.push_back(binding);
            // The metadata choice is on the left panel.
            if (binding.row->name != "metadata") dialog_settings_.push_back(binding);
        }
    return bindings;
}

void TfrmMain::show_settings_state() {
    const QString changed = changed_settings_text(dialog_settings_);
    lbChangedSettings->setText(changed);
    lbChangedSettings->setToolTip(changed);
    lbChangedSettings->setVisible(!changed.isEmpty());
    presetChoice->follow_settings();
    RunSettings shown;
    read_settings(settings_, shown);
    imageList->set_size_limited(shown.image.size_limit.has_value());
}

SettingBindings TfrmMain::bindings_where(bool (*wanted)(const SettingRow&)) const {
    SettingBindings chosen;
    for (const SettingBinding& binding : settings_)
        if (wanted(*binding.row)) chosen.push_back(binding);
    return chosen;
}

void TfrmMain::remember_settings_now() {
    show_settings_state();
    try {
        // The rule is remembered when a run starts with it (remember_rule).
        remember_settings(bindings_where([](const SettingRow& setting) {
                              return setting.kind != SettingKind::Rule &&
                                     setting.name != "no-enlarge";
                          }),
                          services_.dm);
    } catch (const Error& error) {
        ShowError(std::string(kErrorPrefix) + error.what());
    }
}

void TfrmMain::remember_rule() {
    try {
        remember_settings(bindings_where([](const SettingRow& setting) {
                              return setting.kind == SettingKind::Rule ||
                                     setting.name == "no-enlarge";
                          }),
                          services_.dm);
    } catch (const Error& error) {
        ShowError(std::string(kErrorPrefix) + error.what());
    }
}

}  // namespace pixmerle::ui
