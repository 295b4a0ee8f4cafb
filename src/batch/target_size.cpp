/*
 * Turns a resize rule and a source's pixel dimensions into the output's dimensions.
 * compute_target_size rejects a source without pixels, reads each needed text field through
 * positive_field, and scales sides with scaled_side for percent and one-side rules. Both sides
 * then pass through checked_size, which refuses a size beyond the pixel limit or the int range
 * before narrowing.
 */
#include "batch/target_size.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "batch/batch_texts.h"
#include "batch/integer_text.h"
#include "imaging/error.h"
#include "imaging/pixel_limits.h"

namespace pixmerle {
namespace {

// A field the checks passed may have been edited since; the same check's text explains
// why it no longer serves.
std::int64_t positive_field(const std::string& text, std::string_view not_positive_text) {
    // An empty field counts as 0, so it fails the positive test with the same message as a typed
    // zero or negative value.
    const std::int32_t value = text.empty() ? 0 : parse_integer_text(text);
    if (value <= 0) throw Error(std::string(not_positive_text));
    return value;
}

// numerator * factor / divisor, truncated, never below 1. Operands are at most 2^31, so
// the product fits in 64 bits.
std::int64_t scaled_side(std::int64_t numerator, std::int64_t factor, std::int64_t divisor) {
    // The floor of 1 keeps a tiny scaled side valid: width 1 on a 1000 x 1 source gives 1*1/1000 =
    // 0, raised to 1.
    return std::max<std::int64_t>(1, numerator * factor / divisor);
}

TargetSize checked_size(std::int64_t width, std::int64_t height) {
    // The INT32_MAX tests guard the narrowing cast below, whatever pixels_within_limit accepts.
    if (!pixels_within_limit(width, height) || width > INT32_MAX || height > INT32_MAX) {
        throw Error(std::string(texts::kTargetTooLarge) + std::to_string(width) + " x " + std::to_string(height));
    }
    return {static_cast<int>(width), static_cast<int>(height)};
}

}  // namespace

TargetSize compute_target_size(const ResizeRule& rule, int source_width, int source_height) {
    if (source_width <= 0 || source_height <= 0) throw Error(std::string(texts::kSourceHasNoPixels));
    const std::int64_t w0 = source_width;
    const std::int64_t h0 = source_height;
    switch (rule.mode) {
        case ResizeMode::Percent:
            // Each side is a percent of its own source side, truncated: 50 on a width of 1001
            // gives 50*1001/100 = 500.
            return checked_size(scaled_side(positive_field(rule.width_text, texts::kPercentNotPositive), w0, 100),
                                scaled_side(positive_field(rule.height_text, texts::kPercentNotPositive), h0, 100));
        case ResizeMode::Pixels:
            return checked_size(positive_field(rule.width_text, texts::kPixelsNotPositive),
                                positive_field(rule.height_text, texts::kPixelsNotPositive));
        case ResizeMode::ByOneSide:
            // ByOneSide leaves the switch and falls through to the chosen-side code below.
            break;
    }
    if (rule.side == ChosenSide::Width) {
        const std::int64_t v = positive_field(rule.width_text, texts::kSideWidthInvalid);
        // The other side keeps the source's aspect ratio: width 800 on a 1600 x 900 source gives
        // height 800*900/1600 = 450.
        return checked_size(v, scaled_side(v, h0, w0));
    }
    const std::int64_t v = positive_field(rule.height_text, texts::kSideHeightInvalid);
    return checked_size(scaled_side(v, w0, h0), v);
}

}  // namespace pixmerle
