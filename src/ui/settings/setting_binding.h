// A setting of the table (batch/settings/setting_table.h) bound to the control that shows
// it: the one mapping through which the window reads a run's settings, presets save and
// apply them and config.ini remembers them. The makers below bind each kind of row to its
// kind of control and build the control from the row (its label, choices, range).
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "batch/settings/setting_table.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QWidget;

namespace pixmerle {
class TDM;
}

namespace pixmerle::ui {

struct SettingBinding {
    const SettingRow* row;
    // The setting as the control holds it now, as the option's text: nullopt at the
    // default, "" for a flag that is on.
    std::function<std::optional<std::string>()> current;
    // Shows the option's text; false, the control unchanged, when the row refuses it.
    std::function<bool(const std::string& value)> apply;
    // Puts the control back to the default (a rule is left as it is).
    std::function<void()> reset;
    // A check box that shows the flag's opposite (bind_opposite_check_box).
    bool opposite = false;
};

using SettingBindings = std::vector<SettingBinding>;

// Called after a binding changed its control (by apply or reset), as the user's own
// change would be told.
using Changed = std::function<void()>;

// The row's label for the window: its text in the chosen language, "%1" filled with the
// formats that read it ("JPG、WebP、HEIC、AVIF 质量").
QString label_of(const SettingRow& row);

// Controls built from a row, named `name` (their objectName).
QComboBox* make_choice_box(const SettingRow& row, QWidget* parent, const char* name);
QSpinBox* make_number_box(const SettingRow& row, QWidget* parent, const char* name);

// The bindings of each kind of control.
SettingBinding bind_check_box(const SettingRow& row, QCheckBox* box, Changed changed = {});
// A box that shows the flag's opposite (包含子文件夹 for --no-recursive).
SettingBinding bind_opposite_check_box(const SettingRow& row, QCheckBox* box, Changed changed = {});
// A combo box built by make_choice_box: its first item is the default.
SettingBinding bind_choice_box(const SettingRow& row, QComboBox* box, Changed changed = {});
SettingBinding bind_number_box(const SettingRow& row, QSpinBox* box, Changed changed = {});
// A text at `standard` by default.
SettingBinding bind_line_edit(const SettingRow& row, QLineEdit* edit, const QString& standard,
                              Changed changed = {});

// True when the row takes `value` (as the command line would).
bool takes(const SettingRow& row, const std::string& value);

// The settings the bindings hold now, over `settings`; a value a row refuses (a name
// pattern being typed) leaves that setting at what `settings` has. Rules are left out:
// the window reads its rule from its pages, with their own checks.
void read_settings(const SettingBindings& bindings, RunSettings& settings);

// A preset's or config.ini's stored value shown by `binding` (apply_stored's forms: "yes"
// or "" for a flag that is on, "no" for one that is off); false when it is refused.
bool apply_stored_value(const SettingBinding& binding, const std::string& stored);
// The binding's value in stored_value's form; nullopt at the default.
std::optional<std::string> stored_value_of(const SettingBinding& binding);

// Shows what config.ini remembers for each binding (the default where nothing is, or
// where the remembered value is refused).
void restore_settings(const SettingBindings& bindings, const TDM& dm);
// Writes each binding's value that differs from config.ini's under the setting's name (a
// default removes it), and removes the keys earlier versions kept it under. Throws Error
// when the file cannot be written.
void remember_settings(const SettingBindings& bindings, const TDM& dm);

}  // namespace pixmerle::ui
