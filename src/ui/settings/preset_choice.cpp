/*
 * Keeps the preset combo box and its menu in step with config.ini. fill reloads the list after
 * each save, rename or delete. choose resets every binding and applies a preset's settings. shows
 * and follow_settings drop the selection back to the first item once the controls no longer match
 * it. The first item is the no-preset entry, so every path treats an index of 0 or below as no
 * preset. Choosing, saving and comparing all walk bindings_, which set_bindings fills after
 * construction.
 */
#include "ui/settings/preset_choice.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <algorithm>

#include "base/error.h"
#include "common/messages.h"
#include "common/settings_file.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/text/window_catalogue.h"
#include "ui/window/control_factory.h"
#include "ui/window/left_panel_band.h"

namespace pixmerle::ui {
namespace {

constexpr int kButtonWidth = 27;

void show_failure(const Error& error) { ShowError(std::string(kErrorPrefix) + error.what()); }

}  // namespace

PresetChoice::PresetChoice(QWidget* panel, const TDM& dm, FileDialogs& dialogs)
    : QObject(panel), dm_(dm), dialogs_(dialogs), panel_(panel) {
    caption = make_label(panel, "lbPresetCaption", WindowText::tr(kPresetCaptionText),
                         left_band::kPresetCaption);
    QRect slot = left_band::kPresetChoice;
    combo = new QComboBox(panel);
    combo->setObjectName(QStringLiteral("cmbPreset"));
    // The combo gives up the slot's right end to the button plus a 2-pixel gap; the button's left
    // edge is slot.right() + 1 - 27.
    combo->setGeometry(slot.adjusted(0, 0, -(kButtonWidth + 2), 0));
    button = new QToolButton(panel);
    button->setObjectName(QStringLiteral("btnPreset"));
    button->setGeometry(slot.right() + 1 - kButtonWidth, slot.top(), kButtonWidth, slot.height());
    button->setText(QStringLiteral("…"));
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("mnuPreset"));
    menu->addAction(WindowText::tr("保存为预设…"), this, &PresetChoice::save_current);
    actRename = menu->addAction(WindowText::tr("重命名预设…"), this, &PresetChoice::rename_current);
    actDelete = menu->addAction(WindowText::tr("删除预设"), this, &PresetChoice::delete_current);
    button->setMenu(menu);
    // activated comes from the user only; picking item 0 applies nothing and keeps the current
    // controls.
    connect(combo, &QComboBox::activated, this, [this](int index) {
        if (index > 0) choose(combo->itemText(index));
    });
    // currentIndexChanged also fires from fill and follow_settings, so the rename and delete
    // actions follow every change of selection.
    connect(combo, &QComboBox::currentIndexChanged, this, &PresetChoice::enable_actions);
    reload();
}

// Keeps the chosen preset selected across the reload by its name; if that name is gone, fill falls
// back to item 0.
void PresetChoice::reload() { fill(combo->currentIndex() > 0 ? combo->currentText() : QString()); }

void PresetChoice::fill(const QString& selected) {
    // A settings file refused at start-up is not read again: its box has been shown.
    LoadedPresets loaded = dm_.SettingsProblem ? LoadedPresets{built_in_presets(), {}}
                                               : load_presets(dm_.config_file());
    for (const std::string& problem : loaded.problems) ShowWarning(problem);
    // presets_ is replaced before the combo is refilled, so chosen() matches names against the new
    // list.
    presets_ = std::move(loaded.presets);
    combo->clear();
    combo->addItem(WindowText::tr(kNoPreset));
    for (const Preset& preset : presets_) combo->addItem(QString::fromStdString(preset.name));
    const int index = combo->findText(selected);
    // findText gives -1 for an empty or vanished name, so max picks the no-preset item.
    combo->setCurrentIndex(std::max(index, 0));
}

void PresetChoice::enable_actions() {
    const Preset* current = chosen();
    const bool saved = current != nullptr && !current->built_in;
    actRename->setEnabled(saved);
    actDelete->setEnabled(saved);
}

// Compares each binding's shown value with the preset's. An absent setting must be at its default.
// A flag matches when shown as given unless the preset stores "no". Any other value must match
// exactly.
bool PresetChoice::shows(const Preset& preset) const {
    const auto held = [&preset](std::string_view option) -> const PresetSetting* {
        const auto found = std::ranges::find_if(
            preset.settings, [option](const PresetSetting& s) { return s.option == option; });
        return found == preset.settings.end() ? nullptr : &*found;
    };
    // A preset without a rule leaves the rule as it is, so any rule shows it.
    const bool holds_rule = std::ranges::any_of(bindings_, [&held](const SettingBinding& b) {
        return b.row->kind == SettingKind::Rule && held(b.row->name) != nullptr;
    });
    return std::ranges::all_of(bindings_, [&](const SettingBinding& binding) {
        // Rule bindings are skipped only when the preset holds none of them; holding one rule
        // setting means every rule binding is compared.
        if (binding.row->kind == SettingKind::Rule && !holds_rule) return true;
        const std::optional<std::string> shown = binding.current();
        const PresetSetting* setting = held(binding.row->name);
        if (setting == nullptr) return !shown.has_value();
        if (binding.row->is_flag()) return shown.has_value() == (setting->value != "no");
        return shown == setting->value;
    });
}

void PresetChoice::follow_settings() {
    const Preset* current = chosen();
    if (current != nullptr && !shows(*current)) combo->setCurrentIndex(0);
}

const Preset* PresetChoice::chosen() const {
    // Index 0 is the no-preset item and -1 an empty combo, so neither names a preset.
    if (combo->currentIndex() <= 0) return nullptr;
    return find_preset(presets_, combo->currentText().toStdString());
}

void PresetChoice::choose(const QString& name) {
    const Preset* preset = find_preset(presets_, name.toStdString());
    if (preset == nullptr) return;
    // Resetting every binding first turns the settings a preset omits into defaults, so successive
    // presets do not add up.
    for (const SettingBinding& binding : bindings_) binding.reset();
    std::string left_out;
    for (const PresetSetting& setting : preset->settings) {
        const auto binding = std::ranges::find_if(
            bindings_, [&](const SettingBinding& b) { return b.row->name == setting.option; });
        // A setting is left out when no binding has its option name or apply_stored_value refuses
        // it, and it is listed as an option, e.g. "\n--quality 80".
        if (binding == bindings_.end() || !apply_stored_value(*binding, setting.value))
            left_out +=
                "\n--" + setting.option + (setting.value.empty() ? "" : " " + setting.value);
    }
    combo->setCurrentIndex(combo->findText(name));
    emit applied();
    if (!left_out.empty())
        ShowWarning(WindowText::tr("预设“%1”中以下设置无法使用，已忽略：%2")
                        .arg(QString::fromStdString(preset->name), QString::fromStdString(left_out))
                        .toStdString());
}

void PresetChoice::save_current() {
    const Preset* current = chosen();
    const QString initial = current != nullptr && !current->built_in
                                ? QString::fromStdString(current->name)
                                : QString();
    const std::optional<QString> name = dialogs_.ask_text(panel_, WindowText::tr("保存为预设"),
                                                          WindowText::tr("预设名称："), initial);
    if (!name) return;
    // The name is trimmed before use, and only bindings for which stored_value_of gives a value
    // are written into the preset.
    Preset preset{name->trimmed().toStdString(), {}, false};
    for (const SettingBinding& binding : bindings_)
        if (const std::optional<std::string> value = stored_value_of(binding))
            preset.settings.push_back({std::string(binding.row->name), *value});
    try {
        save_preset(dm_.config_file(), preset);
    } catch (const Error& error) {
        show_failure(error);
        return;
    }
    // Refilling from the file selects the newly saved preset by its name.
    fill(QString::fromStdString(preset.name));
}

void PresetChoice::rename_current() {
    const Preset* current = chosen();
    if (current == nullptr || current->built_in) {
        ShowInfo(WindowText::tr("请先选择一个已保存的预设（内置预设不能重命名）").toStdString());
        return;
    }
    const std::string old_name = current->name;
    const std::optional<QString> name =
        dialogs_.ask_text(panel_, WindowText::tr("重命名预设"), WindowText::tr("新名称："),
                          QString::fromStdString(old_name));
    if (!name) return;
    try {
        rename_preset(dm_.config_file(), old_name, name->trimmed().toStdString());
    } catch (const Error& error) {
        show_failure(error);
        return;
    }
    // The renamed preset is selected again under its trimmed name.
    fill(name->trimmed());
}

void PresetChoice::delete_current() {
    const Preset* current = chosen();
    if (current == nullptr || current->built_in) {
        ShowInfo(WindowText::tr("请先选择一个已保存的预设（内置预设不能删除）").toStdString());
        return;
    }
    if (!AskYesNo(WindowText::tr("删除预设“%1”？")
                      .arg(QString::fromStdString(current->name))
                      .toStdString()))
        return;
    try {
        delete_preset(dm_.config_file(), current->name);
    } catch (const Error& error) {
        show_failure(error);
        return;
    }
    // After a deletion the combo goes back to the no-preset item.
    fill(QString());
}

}  // namespace pixmerle::ui
