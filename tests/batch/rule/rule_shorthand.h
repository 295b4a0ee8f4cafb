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

inline constexpr auto P = ResizeMode::Percent;
inline constexpr auto X = ResizeMode::Pixels;
inline constexpr auto S = ResizeMode::ByOneSide;

}  // namespace pixmerle::testing_rules
