/*
 * Builds a short label of a size rule from its raw field texts, with no parsing.
 */
#include "batch/rule/rule_label.h"

namespace pixmerle {

std::string rule_label(const ResizeRule& rule) {
    switch (rule.mode) {
        case ResizeMode::Percent:
            if (rule.width_text == rule.height_text) return rule.width_text + "%";
            return rule.width_text + "%x" + rule.height_text + "%";
        case ResizeMode::Pixels:
            return rule.width_text + "x" + rule.height_text;
        case ResizeMode::ByOneSide:
            // A one-side rule labels only the chosen side's text.
            return rule.side == ChosenSide::Width ? "w" + rule.width_text : "h" + rule.height_text;
    }
    // Fit, fill, long-edge and short-edge rules get an empty label.
    return {};
}

}  // namespace pixmerle
