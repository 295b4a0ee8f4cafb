// The rule as the settings file keeps it: the one place that names its cfg keys and
// values, so the window and anything else that stores a rule store it alike.
//   cfg/rule        percent | pixels | width | height | fit | fill | long | short
//   cfg/rulewidth   the width, percentage or edge field's text
//   cfg/ruleheight  the height field's text (percent, pixels, height, fit, fill)
//   cfg/noenlarge   1 or 0
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/rule/resize_rule.h"

namespace pixmerle {

struct RuleSetting {
    std::string_view key;
    std::string value;
};

// Every key of the rule with its value.
std::vector<RuleSetting> rule_settings(const ResizeRule& rule);

// The value stored under a key, nullopt when missing.
using SettingReader = std::function<std::optional<std::string>(std::string_view key)>;

// The rule stored, or nullopt when no rule is (or its cfg/rule is not one of the names
// above); a missing field reads as empty, a missing never-enlarge as off.
std::optional<ResizeRule> stored_rule(const SettingReader& read);

}  // namespace pixmerle
