// The window's settings that are command-line options (option_binding.h): the rule, the
// output format, kept transparency and the output settings page. Presets save and apply
// exactly these.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

#include "base/error.h"
#include "base/file_types.h"
#include "common/data_module.h"
#include "common/messages.h"
#include "ui/main_window.h"
#include "ui/output_format_choice.h"
#include "ui/output_settings_page.h"

namespace pixmerle::ui {
namespace {

std::string text_of(const QLineEdit* edit) { return edit->text().toStdString(); }

// True only for a non-empty run of ASCII digits, so signs, spaces and an empty side are refused.
bool all_digits(const std::string& text) {
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// A rule option: given while its page (and side) is shown; applying it shows that page.
// No reset: a preset without a rule leaves the rule as it is.
OptionBinding rule_binding(const char* option, QTabWidget* pages, ResizeMode mode, char separator,
                           QLineEdit* first, QLineEdit* second, QRadioButton* side = nullptr) {
    // Each binding is the option name, a reader, an applier and a reset; the reset here does
    // nothing.
    return {option,
            [=]() -> std::optional<std::string> {
                // The page index must equal the ResizeMode value, and for a one-side rule its
                // radio button must be ticked, or the option is not read.
                if (pages->currentIndex() != static_cast<int>(mode)) return std::nullopt;
                if (side != nullptr && !side->isChecked()) return std::nullopt;
                if (second == nullptr) return text_of(first);
                // With 50 and 25 on the percent page this reads "50:25"; a one-side rule reads its
                // single field.
                return text_of(first) + separator + text_of(second);
            },
            [=](const std::string& value) {
                // Without a separator the whole value is the first side; with one but none found,
                // both sides take the whole value, so percent "50" sets 50 and 50.
                const std::size_t at = separator != 0 ? value.find(separator) : std::string::npos;
                const std::string a = value.substr(0, at);
                const std::string b = at == std::string::npos ? a : value.substr(at + 1);
                if (!all_digits(a) || !all_digits(b)) return false;
                // A pixel size needs both sides: "800" is refused rather than read as 800x800,
                // while "800x" fails the digit check.
                if (mode == ResizeMode::Pixels && at == std::string::npos) return false;
                // Nothing changes until every check passes; then the page is shown and the side
                // ticked, so the reader gives this value back.
                pages->setCurrentIndex(static_cast<int>(mode));
                if (side != nullptr) side->setChecked(true);
                first->setText(QString::fromStdString(a));
                if (second != nullptr) second->setText(QString::fromStdString(b));
                return true;
            },
            [] {}};
}

}  // namespace

OptionBindings TfrmMain::option_bindings() {
    OptionBindings bindings = {
        rule_binding("percent", PageControl1, ResizeMode::Percent, ':', edtWidth_1, edtHeight_1),
        rule_binding("size", PageControl1, ResizeMode::Pixels, 'x', edtWidth_2, edtHeight_2),
        rule_binding("width", PageControl1, ResizeMode::ByOneSide, 0, edtWidth_3, nullptr,
                     RadioButton4),
        rule_binding("height", PageControl1, ResizeMode::ByOneSide, 0, edtHeight_3, nullptr,
                     RadioButton5),
        {"format",
         [this]() -> std::optional<std::string> {
             const std::string extension = chosen_output_extension(*cmbFormat);
             // An empty extension is the keep-source-format item, which is not written as an
             // option.
             if (extension.empty()) return std::nullopt;
             return extension;
         },
         [this](const std::string& value) {
             // Unknown extensions are refused before the combo is touched; cmbFormatChange follows
             // each selection here, as in the reset.
             if (!format_for_extension(value)) return false;
             select_output_format(*cmbFormat, value);
             cmbFormatChange();
             return true;
         },
         [this] {
             // An empty value makes select_output_format choose item 0, keeping the source's
             // format.
             select_output_format(*cmbFormat, "");
             cmbFormatChange();
         }},
        {"keep-transparency",
         [this]() -> std::optional<std::string> {
             // A flag: read as an empty value when ticked and absent otherwise; the applier
             // refuses any non-empty value.
             if (!cbKeepTransparency->isChecked()) return std::nullopt;
             return std::string();
         },
         [this](const std::string& value) {
             if (!value.empty()) return false;
             cbKeepTransparency->setChecked(true);
             return true;
         },
         [this] { cbKeepTransparency->setChecked(false); }},
    };
    // The output settings page's bindings are appended after the window's own, in the page's
    // order.
    const OptionBindings& page = pgOutputSettings->bindings();
    bindings.insert(bindings.end(), page.begin(), page.end());
    return bindings;
}

void TfrmMain::cbKeepTransparencyChange() {
    try {
        // Stored as "on" or an empty string; a failed write shows an error box and leaves the
        // checkbox as the user set it.
        services_.dm.write_setting(kKeepTransparencyKey,
                                   cbKeepTransparency->isChecked() ? "on" : "");
    } catch (const Error& error) {
        ShowError(std::string(kErrorPrefix) + error.what());
    }
}

}  // namespace pixmerle::ui
