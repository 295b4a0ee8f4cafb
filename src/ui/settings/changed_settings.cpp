/*
 * Builds the main window's summary line of the more-settings bindings whose current() yields a
 * value, each as its label and shown value, joined by WindowText::listed under one prefix.
 */
#include "ui/settings/changed_settings.h"

#include <QStringList>
#include <algorithm>

#include "ui/text/utf8_qstring.h"
#include "ui/text/window_catalogue.h"

namespace pixmerle::ui {
namespace {

// One setting as the user chose it: its label, then its value as its control shows it.
QString setting_text(const SettingBinding& binding, const std::string& value) {
    const SettingRow& row = *binding.row;
    const QString label = label_of(row);
    // A flag reads as its bare label, or as label：否 when the binding is marked opposite; its value
    // text is not shown.
    if (row.is_flag())
        return binding.opposite ? WindowText::tr("%1：否").arg(label) : label;
    const auto choice = std::ranges::find_if(
        row.choices, [&value](const SettingChoice& c) { return c.name == value; });
    if (choice != row.choices.end() && choice->label)
        return WindowText::tr("%1：%2").arg(label, qt_text(choice->label->text()));
    // A value matching no labelled choice, such as a free number, is shown raw after the label and
    // a space.
    return label + QLatin1Char(' ') + qt_text(value);
}

}  // namespace

QString changed_settings_text(const SettingBindings& bindings) {
    QStringList changed;
    for (const SettingBinding& binding : bindings)
        if (const std::optional<std::string> value = binding.current())
            changed << setting_text(binding, *value);
    if (changed.isEmpty()) return {};
    return WindowText::tr("更多设置：%1").arg(WindowText::listed(changed));
}

}  // namespace pixmerle::ui
