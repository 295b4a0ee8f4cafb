// The window's settings that are command-line options (option_binding.h): the rule and
// never-enlarge, the output format, kept transparency, kept animations, the output
// settings page, the naming page and the metadata, colour and date choices. Presets save
// and apply exactly these.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <algorithm>
#include <functional>

#include "base/error.h"
#include "base/file_types.h"
#include "common/messages.h"
#include "common/settings_file.h"
#include "ui/settings/metadata_settings.h"
#include "ui/settings/naming_settings_page.h"
#include "ui/settings/output_format_choice.h"
#include "ui/settings/output_settings_page.h"
#include "ui/settings/resize_pages.h"
#include "ui/window/main_window.h"

namespace pixmerle::ui {
namespace {

bool all_digits(const std::string& text) {
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// A rule's command-line option and the rule it chooses; `separator` joins its two values,
// 0 for a rule of one.
struct RuleOption {
    const char* option;
    ResizeMode mode;
    ChosenSide side;
    char separator;
};

constexpr RuleOption kRuleOptions[] = {
    {"percent", ResizeMode::Percent, ChosenSide::Width, ':'},
    {"size", ResizeMode::Pixels, ChosenSide::Width, 'x'},
    {"width", ResizeMode::ByOneSide, ChosenSide::Width, 0},
    {"height", ResizeMode::ByOneSide, ChosenSide::Height, 0},
    {"fit", ResizeMode::FitBox, ChosenSide::Width, 'x'},
    {"fill", ResizeMode::FillBox, ChosenSide::Width, 'x'},
    {"long-edge", ResizeMode::LongEdge, ChosenSide::Width, 0},
    {"short-edge", ResizeMode::ShortEdge, ChosenSide::Width, 0},
};

bool chooses(const RuleOption& rule_option, const ResizeRule& rule) {
    return rule.mode == rule_option.mode &&
           (rule.mode != ResizeMode::ByOneSide || rule.side == rule_option.side);
}

// A rule option: given while the pages show its rule; applying it shows that rule (and
// keeps never-enlarge and the one-side page's other field). No reset: a preset without a
// rule leaves the rule as it is.
OptionBinding rule_binding(const RuleOption& rule_option, ResizePages& pages) {
    return {rule_option.option,
            [&pages, rule_option]() -> std::optional<std::string> {
                const ResizeRule rule = read_resize_rule(pages);
                if (!chooses(rule_option, rule)) return std::nullopt;
                if (rule_option.separator != 0)
                    return rule.width_text + rule_option.separator + rule.height_text;
                return rule.side == ChosenSide::Height ? rule.height_text : rule.width_text;
            },
            [&pages, rule_option](const std::string& value) {
                const char separator = rule_option.separator;
                const std::size_t at = separator != 0 ? value.find(separator) : std::string::npos;
                // Only percentages may give one value for both.
                if (separator != 0 && separator != ':' && at == std::string::npos) return false;
                const std::string first = value.substr(0, at);
                const std::string second = at == std::string::npos ? first : value.substr(at + 1);
                if (!all_digits(first) || !all_digits(second)) return false;
                ResizeRule rule;
                rule.mode = rule_option.mode;
                rule.side = rule_option.side;
                rule.no_enlarge = pages.cbNoEnlarge->isChecked();
                if (separator != 0) {
                    rule.width_text = first;
                    rule.height_text = second;
                } else if (rule.mode == ResizeMode::ByOneSide) {
                    rule.width_text = rule.side == ChosenSide::Width
                                          ? value
                                          : pages.edtWidth_3->text().toStdString();
                    rule.height_text = rule.side == ChosenSide::Height
                                           ? value
                                           : pages.edtHeight_3->text().toStdString();
                } else {
                    rule.width_text = value;
                }
                show_resize_rule(pages, rule);
                return true;
            },
            [] {}};
}

// A check box that is an option without a value: given while checked.
OptionBinding flag_binding(
    const char* option, QCheckBox* box, const std::function<void()>& changed = [] {}) {
    return {option,
            [box]() -> std::optional<std::string> {
                if (!box->isChecked()) return std::nullopt;
                return std::string();
            },
            [box, changed](const std::string& value) {
                if (!value.empty()) return false;
                box->setChecked(true);
                changed();
                return true;
            },
            [box, changed] {
                box->setChecked(false);
                changed();
            }};
}

}  // namespace

OptionBindings TfrmMain::option_bindings() {
    OptionBindings bindings;
    for (const RuleOption& rule_option : kRuleOptions)
        bindings.push_back(rule_binding(rule_option, *this));
    bindings.push_back(flag_binding("no-enlarge", cbNoEnlarge));
    const OptionBindings others = {
        {"format",
         [this]() -> std::optional<std::string> {
             const std::string extension = chosen_output_extension(*cmbFormat);
             if (extension.empty()) return std::nullopt;
             return extension;
         },
         [this](const std::string& value) {
             if (!format_for_extension(value)) return false;
             select_output_format(*cmbFormat, value);
             cmbFormatChange();
             return true;
         },
         [this] {
             select_output_format(*cmbFormat, "");
             cmbFormatChange();
         }},
        flag_binding("keep-transparency", cbKeepTransparency),
        {"animation",
         [this]() -> std::optional<std::string> {
             if (!cbKeepAnimations->isChecked()) return std::nullopt;
             return std::string("keep");
         },
         [this](const std::string& value) {
             if (value != "keep" && value != "first") return false;
             cbKeepAnimations->setChecked(value == "keep");
             cbKeepAnimationsClick();
             return true;
         },
         [this] {
             cbKeepAnimations->setChecked(false);
             cbKeepAnimationsClick();
         }},
    };
    bindings.insert(bindings.end(), others.begin(), others.end());
    const OptionBindings& page = pgOutputSettings->bindings();
    bindings.insert(bindings.end(), page.begin(), page.end());
    const OptionBindings naming = pgNaming->bindings();
    bindings.insert(bindings.end(), naming.begin(), naming.end());
    const OptionBindings metadata = metadataSettings->bindings();
    bindings.insert(bindings.end(), metadata.begin(), metadata.end());
    return bindings;
}

void TfrmMain::cbKeepTransparencyChange() {
    try {
        services_.dm.write_setting(kKeepTransparencyKey,
                                   cbKeepTransparency->isChecked() ? "on" : "");
    } catch (const Error& error) {
        ShowError(std::string(kErrorPrefix) + error.what());
    }
}

}  // namespace pixmerle::ui
