/*
 * Reads a setting row's remembered value from [cfg] through a caller's reader. The row's own key
 * is tried first. When it is absent, the keys and value forms of earlier versions are tried and
 * turned into stored_value's form. Two tables drive that fallback: kEarlierKeys gives a row one
 * old key and a converter, and kEarlierRules ties each rule row to the name the old rule key held
 * and to how its width and height joined. earlier_keys reports the same old keys, so a writer can
 * remove them.
 */
#include "batch/settings/remembered_settings.h"

#include <algorithm>
#include <array>

namespace pixmerle {
namespace {

constexpr std::string_view kOn = "yes";

// An earlier version's key and how its values read.
struct EarlierKey {
    // The row's name in the setting table, matched against SettingRow::name.
    std::string_view row;
    // The key an earlier version wrote it under.
    std::string_view key;
    // Its value in stored_value's form; nullopt at the default.
    std::optional<std::string> (*read)(const std::string& value);
};

std::optional<std::string> on_when(bool on) {
    if (!on) return std::nullopt;
    return std::string(kOn);
}
std::optional<std::string> unless_empty(const std::string& value) {
    if (value.empty()) return std::nullopt;
    return value;
}
// Only "1" turns the flag on; "0" or any other text reads as the default.
std::optional<std::string> one_is_on(const std::string& v) { return on_when(v == "1"); }

// cfg/rule names its rule, cfg/rulewidth and cfg/ruleheight its fields.
constexpr std::string_view kRuleKey = "rule";
constexpr std::string_view kRuleWidthKey = "rulewidth";
constexpr std::string_view kRuleHeightKey = "ruleheight";

// One rule row and the form its value had when the old rule key named it.
struct EarlierRule {
    std::string_view row;
    std::string_view name;  // cfg/rule's value
    char separator;         // joins width and height; 0: one value
    bool height;            // the one value is the height field
};

// For example rule=pixels with rulewidth 800 and ruleheight 600 gives the size row "800x600";
// rule=height with ruleheight 600 gives the height row "600".
constexpr std::array kEarlierRules = {
    EarlierRule{"percent", "percent", ':', false}, EarlierRule{"size", "pixels", 'x', false},
    EarlierRule{"width", "width", 0, false},       EarlierRule{"height", "height", 0, true},
    EarlierRule{"fit", "fit", 'x', false},         EarlierRule{"fill", "fill", 'x', false},
    EarlierRule{"long-edge", "long", 0, false},    EarlierRule{"short-edge", "short", 0, false},
};

constexpr std::array kEarlierKeys = {
    EarlierKey{"keep-date", "keepdate", one_is_on},
    EarlierKey{"name", "name_pattern", unless_empty},
    EarlierKey{"if-exists", "if_exists", unless_empty},
    EarlierKey{"no-recursive", "recursive",
               [](const std::string& v) { return on_when(v == "off"); }},
    EarlierKey{"animation", "keepanimations",
               [](const std::string& v) -> std::optional<std::string> {
                   if (v != "1") return std::nullopt;
                   return std::string("keep");
               }},
    EarlierKey{"keep-going", "keepgoing", one_is_on},
    EarlierKey{"format", "outputformat", unless_empty},
    EarlierKey{"no-enlarge", "noenlarge", one_is_on},
};

constexpr std::array<std::string_view, 3> kRuleKeys = {kRuleKey, kRuleWidthKey, kRuleHeightKey};

std::optional<std::string> earlier_rule(const SettingRow& row, const SettingReader& read) {
    const auto rule = std::ranges::find(kEarlierRules, row.name, &EarlierRule::row);
    // Only the rule row the old rule key names gets a value; every other rule row reads as at its
    // default.
    if (rule == kEarlierRules.end() || read(kRuleKey) != std::string(rule->name))
        return std::nullopt;
    // A missing field reads as empty, so a missing width gives "x600" for a two-value rule.
    const std::string width = read(kRuleWidthKey).value_or("");
    const std::string height = read(kRuleHeightKey).value_or("");
    if (rule->separator != 0) return width + rule->separator + height;
    return rule->height ? height : width;
}

}  // namespace

std::optional<std::string> remembered_value(const SettingRow& row, const SettingReader& read) {
    // The row's own key wins even where an old key was left behind.
    if (const std::optional<std::string> value = read(row.name)) {
        // "on" and "" are how earlier versions kept a flag on and any setting at its default.
        if (row.is_flag()) return on_when(*value == kOn || *value == "on");
        // An empty stored value means the default, as it did in earlier files.
        return unless_empty(*value);
    }
    // Rule rows are not in kEarlierKeys; their old form is the shared rule key with its two
    // fields.
    if (row.kind == SettingKind::Rule) return earlier_rule(row, read);
    const auto earlier = std::ranges::find(kEarlierKeys, row.name, &EarlierKey::row);
    if (earlier == kEarlierKeys.end()) return std::nullopt;
    const std::optional<std::string> value = read(earlier->key);
    return value ? earlier->read(*value) : std::nullopt;
}

std::span<const std::string_view> earlier_keys(const SettingRow& row) {
    // Every rule row reports all three old rule keys, since one set of keys held whichever rule
    // was chosen.
    if (row.kind == SettingKind::Rule) return kRuleKeys;
    const auto earlier = std::ranges::find(kEarlierKeys, row.name, &EarlierKey::row);
    if (earlier == kEarlierKeys.end()) return {};
    // A one-element span over the table's own key, which lives in static storage for the program's
    // life.
    return {&earlier->key, 1};
}

}  // namespace pixmerle
