/*
 * Implements the bindings between setting rows and Qt controls. Each bind_* returns three
 * closures, current, apply and reset, that hold the control by pointer and sometimes the row by
 * reference, so both must outlive the binding. read_settings folds current values into a
 * RunSettings. restore_settings and remember_settings move values between the bindings and
 * config.ini through TDM, with apply_stored_value and stored_value_of converting flags to and from
 * the "yes"/"no" forms. Values are checked with takes, which trial-sets them on a throwaway
 * RunSettings.
 */
#include "ui/settings/setting_binding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include "batch/settings/remembered_settings.h"
#include "common/settings_file.h"
#include "ui/text/utf8_qstring.h"
#include "ui/text/window_catalogue.h"

namespace pixmerle::ui {
namespace {

// `changed` may be empty; skipping the call avoids the bad_function_call an empty std::function
// throws.
void tell(const Changed& changed) {
    if (changed) changed();
}

}  // namespace

// The row's own setter runs on a scratch RunSettings, so real settings are never touched. Only
// SettingError counts as a refusal, and any other exception passes through.
bool takes(const SettingRow& row, const std::string& value) {
    RunSettings scratch;
    try {
        row.set(scratch, value);
        return true;
    } catch (const SettingError&) {
        return false;
    }
}

// A row without a label gets an empty string. For a label such as "%1 质量" read by JPG and WebP,
// the result is "JPG、WebP 质量", using the separator of the chosen language.
QString label_of(const SettingRow& row) {
    if (!row.label) return {};
    QString text = qt_text(row.label->text());
    // Only a label that names the formats has a place for them.
    if (row.read_by == nullptr || !text.contains(QLatin1String("%1"))) return text;
    QStringList formats;
    for (const std::string_view name : formats_reading(*row.read_by)) formats << qt_text(name);
    return text.arg(WindowText::listed(formats));
}

QComboBox* make_choice_box(const SettingRow& row, QWidget* parent, const char* name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // Each item's data is the choice name, which current returns and apply looks up. The shown
    // text is the label, or the name when there is none.
    for (const SettingChoice& choice : row.choices)
        box->addItem(choice.label ? qt_text(choice.label->text()) : qt_text(choice.name),
                     qt_text(choice.name));
    return box;
}

QSpinBox* make_number_box(const SettingRow& row, QWidget* parent, const char* name) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(row.low, row.high);
    box->setValue(row.standard);
    return box;
}

// A checked box reads as "" (the flag on) and an unchecked one as nullopt. apply accepts only "",
// and any other text is refused with the box unchanged.
SettingBinding bind_check_box(const SettingRow& row, QCheckBox* box, Changed changed) {
    return {&row,
            [box]() -> std::optional<std::string> {
                if (!box->isChecked()) return std::nullopt;
                return std::string();
            },
            [box, changed](const std::string& value) {
                if (!value.empty()) return false;
                box->setChecked(true);
                tell(changed);
                return true;
            },
            [box, changed] {
                box->setChecked(false);
                tell(changed);
            }};
}

// The reverse of bind_check_box: checked is the default, so it reads nullopt, and reset checks the
// box. The trailing true sets `opposite`.
SettingBinding bind_opposite_check_box(const SettingRow& row, QCheckBox* box, Changed changed) {
    return {&row,
            [box]() -> std::optional<std::string> {
                if (box->isChecked()) return std::nullopt;
                return std::string();
            },
            [box, changed](const std::string& value) {
                if (!value.empty()) return false;
                box->setChecked(false);
                tell(changed);
                return true;
            },
            [box, changed] {
                box->setChecked(true);
                tell(changed);
            },
            true};
}

SettingBinding bind_choice_box(const SettingRow& row, QComboBox* box, Changed changed) {
    return {&row,
            [box]() -> std::optional<std::string> {
                // Index 0 is the default, and so is -1, which means no current item.
                if (box->currentIndex() <= 0) return std::nullopt;
                return box->currentData().toString().toStdString();
            },
            [box, changed](const std::string& value) {
                // Only a stored choice name that is among the items is shown; an unknown name is
                // refused.
                const int index = box->findData(qt_text(value));
                if (index < 0) return false;
                box->setCurrentIndex(index);
                tell(changed);
                return true;
            },
            [box, changed] {
                box->setCurrentIndex(0);
                tell(changed);
            }};
}

// A value equal to row.standard reads as the default, so a box left at the standard is never
// stored. In apply, takes validates the text before stoi converts it, and setValue clamps the
// value to the range set by make_number_box.
SettingBinding bind_number_box(const SettingRow& row, QSpinBox* box, Changed changed) {
    return {&row,
            [box, &row]() -> std::optional<std::string> {
                if (box->value() == row.standard) return std::nullopt;
                return std::to_string(box->value());
            },
            [box, &row, changed](const std::string& value) {
                if (!takes(row, value)) return false;
                box->setValue(std::stoi(value));
                tell(changed);
                return true;
            },
            [box, &row, changed] {
                box->setValue(row.standard);
                tell(changed);
            }};
}

// Any text other than `standard`, including an empty one, is returned as it stands.
SettingBinding bind_line_edit(const SettingRow& row, QLineEdit* edit, const QString& standard,
                              Changed changed) {
    return {&row,
            [edit, standard]() -> std::optional<std::string> {
                if (edit->text() == standard) return std::nullopt;
                return edit->text().toStdString();
            },
            [edit, &row, changed](const std::string& value) {
                if (!takes(row, value)) return false;
                edit->setText(qt_text(value));
                tell(changed);
                return true;
            },
            [edit, standard, changed] {
                edit->setText(standard);
                tell(changed);
            }};
}

// Rule rows are skipped. A refused value is swallowed, so that setting keeps what `settings`
// already held.
void read_settings(const SettingBindings& bindings, RunSettings& settings) {
    for (const SettingBinding& binding : bindings) {
        if (binding.row->kind == SettingKind::Rule) continue;
        const std::optional<std::string> value = binding.current();
        if (!value) continue;
        try {
            binding.row->set(settings, *value);
        } catch (const SettingError&) {
            // Its own check warns of it when a run starts.
        }
    }
}

// For a flag, "no" resets the control, which checks an opposite box. "yes" or "" applies "", which
// unchecks an opposite box. Any other text is refused.
bool apply_stored_value(const SettingBinding& binding, const std::string& stored) {
    if (!binding.row->is_flag()) return binding.apply(stored);
    if (stored == "no") {
        binding.reset();
        return true;
    }
    return (stored == "yes" || stored.empty()) && binding.apply(std::string());
}

// Every non-default flag is stored as "yes". An off flag reads nullopt, so "no" is never written.
std::optional<std::string> stored_value_of(const SettingBinding& binding) {
    std::optional<std::string> value = binding.current();
    if (value && binding.row->is_flag()) return std::string("yes");
    return value;
}

// A missing or refused remembered value sends each non-rule binding back to its default.
void restore_settings(const SettingBindings& bindings, const TDM& dm) {
    const SettingReader read = [&dm](std::string_view key) { return dm.setting(key); };
    for (const SettingBinding& binding : bindings) {
        const std::optional<std::string> value = remembered_value(*binding.row, read);
        if (value && apply_stored_value(binding, *value)) continue;
        // A rule not remembered stays as the pages show it.
        if (binding.row->kind != SettingKind::Rule) binding.reset();
    }
}

// A value is written only when it differs from config.ini, and a default removes the key. Older
// keys are removed on every call, whether or not a value is stored.
void remember_settings(const SettingBindings& bindings, const TDM& dm) {
    for (const SettingBinding& binding : bindings) {
        const std::string_view name = binding.row->name;
        const std::optional<std::string> value = stored_value_of(binding);
        if (value) {
            if (dm.setting(name) != value) dm.write_setting(name, *value);
        } else if (dm.setting(name)) {
            dm.remove_setting(name);
        }
        for (const std::string_view earlier : earlier_keys(*binding.row))
            if (dm.setting(earlier)) dm.remove_setting(earlier);
    }
}

}  // namespace pixmerle::ui
