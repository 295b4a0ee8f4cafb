// Short spellings for the tables of resize-rule cases.
#pragma once

#include <string>
#include <utility>

#include "batch/rule/resize_rule.h"

namespace pixmerle::testing_rules {

inline ResizeRule rule(ResizeMode mode, std::string width, std::string height,
                       ChosenSide side = ChosenSide::Width) {
    return {mode, std::move(width), std::move(height), side};
}

// The same rule with never-enlarge on.
inline ResizeRule no_enlarge(ResizeRule rule) {
    rule.no_enlarge = true;
    return rule;
}

inline constexpr auto P = ResizeMode::Percent;
inline constexpr auto X = ResizeMode::Pixels;
inline constexpr auto S = ResizeMode::ByOneSide;
inline constexpr auto FIT = ResizeMode::FitBox;
inline constexpr auto FILL = ResizeMode::FillBox;
inline constexpr auto LONG = ResizeMode::LongEdge;
inline constexpr auto SHORT = ResizeMode::ShortEdge;

}  // namespace pixmerle::testing_rules
