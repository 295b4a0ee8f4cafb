#include "batch/rule/rule_label.h"

namespace pixmerle {

std::string rule_label(const ResizeRule& rule) {
    const std::string box = rule.width_text + "x" + rule.height_text;
    switch (rule.mode) {
        case ResizeMode::Percent:
            if (rule.width_text == rule.height_text) return rule.width_text + "%";
            return rule.width_text + "%x" + rule.height_text + "%";
        case ResizeMode::Pixels:
            return box;
        case ResizeMode::ByOneSide:
            return rule.side == ChosenSide::Width ? "w" + rule.width_text : "h" + rule.height_text;
        case ResizeMode::FitBox:
            return "fit" + box;
        case ResizeMode::FillBox:
            return "fill" + box;
        case ResizeMode::LongEdge:
            return "long" + rule.width_text;
        case ResizeMode::ShortEdge:
            return "short" + rule.width_text;
    }
    return box;
}

}  // namespace pixmerle
