#include "batch/rule/target_size.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/error.h"
#include "base/pixel_limits.h"
#include "batch/batch_texts.h"
#include "batch/rule/integer_text.h"

namespace pixmerle {
namespace {

// The texts a failed field check shows, per mode.
struct FieldTexts {
    std::string_view empty;
    std::string_view not_positive;
};
constexpr FieldTexts kPercentTexts{texts::kPercentEmpty, texts::kPercentNotPositive};
constexpr FieldTexts kPixelsTexts{texts::kPixelsEmpty, texts::kPixelsNotPositive};
constexpr FieldTexts kWidthSideTexts{texts::kSideWidthInvalid, texts::kSideWidthInvalid};
constexpr FieldTexts kHeightSideTexts{texts::kSideHeightInvalid, texts::kSideHeightInvalid};

// A field the checks passed may have been edited since; the same check's text explains
// why it no longer serves.
std::int64_t positive_field(const std::string& text, const FieldTexts& failure) {
    if (text.empty()) throw Error(std::string(failure.empty));
    const std::int32_t value = parse_integer_text(text);
    if (value <= 0) throw Error(std::string(failure.not_positive));
    return value;
}

// numerator * factor / divisor, truncated, never below 1. Operands are at most 2^31, so
// the product fits in 64 bits.
std::int64_t scaled_side(std::int64_t numerator, std::int64_t factor, std::int64_t divisor) {
    return std::max<std::int64_t>(1, numerator * factor / divisor);
}

// Within the pixel limit, each side is at most 2^28 and so also fits in an int.
TargetSize checked_size(std::int64_t width, std::int64_t height) {
    if (!pixels_within_limit(width, height)) {
        throw Error(std::string(texts::kTargetTooLarge) + std::to_string(width) + " x " +
                    std::to_string(height));
    }
    return {static_cast<int>(width), static_cast<int>(height)};
}

}  // namespace

TargetSize compute_target_size(const ResizeRule& rule, int source_width, int source_height) {
    if (source_width <= 0 || source_height <= 0)
        throw Error(std::string(texts::kSourceHasNoPixels));
    const std::int64_t w0 = source_width;
    const std::int64_t h0 = source_height;
    // Width first, then height: when both fields fail, the width's failure is reported.
    switch (rule.mode) {
        case ResizeMode::Percent: {
            const std::int64_t width =
                scaled_side(positive_field(rule.width_text, kPercentTexts), w0, 100);
            return checked_size(
                width, scaled_side(positive_field(rule.height_text, kPercentTexts), h0, 100));
        }
        case ResizeMode::Pixels: {
            const std::int64_t width = positive_field(rule.width_text, kPixelsTexts);
            return checked_size(width, positive_field(rule.height_text, kPixelsTexts));
        }
        case ResizeMode::ByOneSide:
            break;
    }
    if (rule.side == ChosenSide::Width) {
        const std::int64_t v = positive_field(rule.width_text, kWidthSideTexts);
        return checked_size(v, scaled_side(v, h0, w0));
    }
    const std::int64_t v = positive_field(rule.height_text, kHeightSideTexts);
    return checked_size(scaled_side(v, w0, h0), v);
}

}  // namespace pixmerle
