/*
 * Converts a resize rule to and from settings entries. kModes maps each mode-and-side pair to one
 * stored name. rule_settings writes the four keys, and stored_rule reads them back through a
 * caller-supplied reader.
 */
#include "batch/rule/rule_settings.h"

#include <algorithm>
#include <array>

namespace pixmerle {
namespace {

constexpr std::string_view kRuleKey = "rule";
constexpr std::string_view kWidthKey = "rulewidth";
constexpr std::string_view kHeightKey = "ruleheight";
constexpr std::string_view kNoEnlargeKey = "noenlarge";

struct StoredMode {
    std::string_view name;
    ResizeMode mode;
    ChosenSide side;
};

// ByOneSide has two entries, told apart by side. Every other mode stores Width, so reading one
// back restores the default side.
constexpr std::array kModes = {
    StoredMode{"percent", ResizeMode::Percent, ChosenSide::Width},
    StoredMode{"pixels", ResizeMode::Pixels, ChosenSide::Width},
    StoredMode{"width", ResizeMode::ByOneSide, ChosenSide::Width},
    StoredMode{"height", ResizeMode::ByOneSide, ChosenSide::Height},
    StoredMode{"fit", ResizeMode::FitBox, ChosenSide::Width},
    StoredMode{"fill", ResizeMode::FillBox, ChosenSide::Width},
    StoredMode{"long", ResizeMode::LongEdge, ChosenSide::Width},
    StoredMode{"short", ResizeMode::ShortEdge, ChosenSide::Width},
};

std::string_view mode_name(const ResizeRule& rule) {
    // The side tells only the one-side rule's two names apart.
    const auto found = std::ranges::find_if(kModes, [&](const StoredMode& m) {
        // Outside ByOneSide the rule's side is ignored, so a rule with either side finds its
        // mode's single entry.
        return m.mode == rule.mode && (m.mode != ResizeMode::ByOneSide || m.side == rule.side);
    });
    return found->name;
}

}  // namespace

std::vector<RuleSetting> rule_settings(const ResizeRule& rule) {
    return {{kRuleKey, std::string(mode_name(rule))},
            {kWidthKey, rule.width_text},
            {kHeightKey, rule.height_text},
            {kNoEnlargeKey, rule.no_enlarge ? "1" : "0"}};
}

std::optional<ResizeRule> stored_rule(const SettingReader& read) {
    const std::optional<std::string> name = read(kRuleKey);
    if (!name) return std::nullopt;
    // Names are matched exactly, case included. An unknown name gives nullopt rather than a
    // default rule.
    const auto found = std::ranges::find(kModes, *name, &StoredMode::name);
    if (found == kModes.end()) return std::nullopt;
    ResizeRule rule;
    rule.mode = found->mode;
    rule.side = found->side;
    rule.width_text = read(kWidthKey).value_or("");
    rule.height_text = read(kHeightKey).value_or("");
    // Only the exact text "1" turns never-enlarge on. "0", a missing key or any other text leaves
    // it off.
    rule.no_enlarge = read(kNoEnlargeKey) == "1";
    return rule;
}

}  // namespace pixmerle
