#include "batch/rule/validation.h"

#include <algorithm>

#include "batch/batch_texts.h"
#include "batch/rule/integer_text.h"

namespace pixmerle {
namespace {

// Blanks are the space and every control character, as the folder field's trim treats them.
bool blank_only(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

CheckResult warning(std::string_view text) { return {CheckOutcome::Warning, std::string(text)}; }

// Both fields filled in, then both greater than 0; the height is read only when the
// width passed, as the checks have always short-circuited.
CheckResult check_pair(const ResizeRule& rule, std::string_view empty_text,
                       std::string_view not_positive_text) {
    if (rule.width_text.empty() || rule.height_text.empty()) return warning(empty_text);
    if (parse_integer_text(rule.width_text) <= 0 || parse_integer_text(rule.height_text) <= 0) {
        return warning(not_positive_text);
    }
    return {};
}

// One field, filled in and greater than 0; one text for either failure.
CheckResult check_single(const std::string& text, std::string_view invalid_text) {
    if (text.empty() || parse_integer_text(text) <= 0) return warning(invalid_text);
    return {};
}

CheckResult check_one_side(const ResizeRule& rule) {
    const bool width_chosen = rule.side == ChosenSide::Width;
    return check_single(width_chosen ? rule.width_text : rule.height_text,
                        width_chosen ? texts::kSideWidthInvalid : texts::kSideHeightInvalid);
}

}  // namespace

CheckResult check_batch_request(std::string_view output_dir_text, int row_count,
                                const ResizeRule& rule) {
    if (blank_only(output_dir_text)) return warning(texts::kNoOutputFolder);
    if (row_count <= 0) return {CheckOutcome::Information, std::string(texts::kNoImages)};
    switch (rule.mode) {
        case ResizeMode::Percent:
            return check_pair(rule, texts::kPercentEmpty, texts::kPercentNotPositive);
        case ResizeMode::Pixels:
        case ResizeMode::FitBox:
        case ResizeMode::FillBox:
            return check_pair(rule, texts::kPixelsEmpty, texts::kPixelsNotPositive);
        case ResizeMode::LongEdge:
            return check_single(rule.width_text, texts::kLongEdgeInvalid);
        case ResizeMode::ShortEdge:
            return check_single(rule.width_text, texts::kShortEdgeInvalid);
        case ResizeMode::ByOneSide:
            break;
    }
    return check_one_side(rule);
}

}  // namespace pixmerle
