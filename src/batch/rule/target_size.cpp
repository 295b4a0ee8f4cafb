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
    UserText empty;
    UserText not_positive;
};
constexpr FieldTexts kPercentTexts{texts::kPercentEmpty, texts::kPercentNotPositive};
constexpr FieldTexts kPixelsTexts{texts::kPixelsEmpty, texts::kPixelsNotPositive};
constexpr FieldTexts kWidthSideTexts{texts::kSideWidthInvalid, texts::kSideWidthInvalid};
constexpr FieldTexts kHeightSideTexts{texts::kSideHeightInvalid, texts::kSideHeightInvalid};
constexpr FieldTexts kLongEdgeTexts{texts::kLongEdgeInvalid, texts::kLongEdgeInvalid};
constexpr FieldTexts kShortEdgeTexts{texts::kShortEdgeInvalid, texts::kShortEdgeInvalid};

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

// Sides before the raster limit is checked: they may still be beyond 32 bits.
struct Sides {
    std::int64_t width;
    std::int64_t height;
};

Sides fit_in(std::int64_t box_w, std::int64_t box_h, std::int64_t w0, std::int64_t h0) {
    if (box_w * h0 <= box_h * w0) return {box_w, scaled_side(box_w, h0, w0)};
    return {scaled_side(box_h, w0, h0), box_h};
}

Sides short_edge(std::int64_t edge, std::int64_t w0, std::int64_t h0) {
    if (w0 <= h0) return {edge, scaled_side(edge, h0, w0)};
    return {scaled_side(edge, w0, h0), edge};
}

// Within the pixel limit, each side is at most 2^28 and so also fits in an int.
TargetSize checked_size(Sides sides, std::optional<SourceWindow> window = std::nullopt) {
    if (!pixels_within_limit(sides.width, sides.height)) {
        throw Error(std::string(texts::kTargetTooLarge) + std::to_string(sides.width) + " x " +
                    std::to_string(sides.height));
    }
    return {static_cast<int>(sides.width), static_cast<int>(sides.height), window};
}

// The centred window of the box's aspect ratio spanning the source's full width (when the
// box is relatively wider) or full height; nullopt when that is the whole source.
std::optional<SourceWindow> cover_window(std::int64_t box_w, std::int64_t box_h, std::int64_t w0,
                                         std::int64_t h0) {
    const double w = static_cast<double>(w0);
    const double h = static_cast<double>(h0);
    if (box_w * h0 == box_h * w0) return std::nullopt;
    if (box_w * h0 > box_h * w0) {
        const double cut = static_cast<double>(box_h) * w / static_cast<double>(box_w);
        return SourceWindow{0.0, (h - cut) / 2, w, cut};
    }
    const double cut = static_cast<double>(box_w) * h / static_cast<double>(box_h);
    return SourceWindow{(w - cut) / 2, 0.0, cut, h};
}

// Fill without enlarging: the box where the source is larger, at scale 1, on whole pixels
// so that every kept pixel is copied as it is.
TargetSize fill_unscaled(std::int64_t box_w, std::int64_t box_h, std::int64_t w0, std::int64_t h0) {
    const std::int64_t w = std::min(box_w, w0);
    const std::int64_t h = std::min(box_h, h0);
    if (w == w0 && h == h0) return checked_size({w0, h0});
    return checked_size(
        {w, h}, SourceWindow{static_cast<double>((w0 - w) / 2), static_cast<double>((h0 - h) / 2),
                             static_cast<double>(w), static_cast<double>(h)});
}

TargetSize fill_box(std::int64_t box_w, std::int64_t box_h, std::int64_t w0, std::int64_t h0,
                    bool no_enlarge) {
    // The cover scale is box_w / w0 when the box is relatively wider, else box_h / h0.
    const bool enlarges = box_w * h0 >= box_h * w0 ? box_w > w0 : box_h > h0;
    if (no_enlarge && enlarges) return fill_unscaled(box_w, box_h, w0, h0);
    return checked_size({box_w, box_h}, cover_window(box_w, box_h, w0, h0));
}

// The sides the rule gives, before never-enlarge; for a fill, its box.
Sides rule_sides(const ResizeRule& rule, std::int64_t w0, std::int64_t h0) {
    // Width first, then height: when both fields fail, the width's failure is reported.
    switch (rule.mode) {
        case ResizeMode::Percent: {
            const std::int64_t width =
                scaled_side(positive_field(rule.width_text, kPercentTexts), w0, 100);
            return {width, scaled_side(positive_field(rule.height_text, kPercentTexts), h0, 100)};
        }
        case ResizeMode::Pixels:
        case ResizeMode::FillBox: {
            const std::int64_t width = positive_field(rule.width_text, kPixelsTexts);
            return {width, positive_field(rule.height_text, kPixelsTexts)};
        }
        case ResizeMode::FitBox: {
            const std::int64_t width = positive_field(rule.width_text, kPixelsTexts);
            return fit_in(width, positive_field(rule.height_text, kPixelsTexts), w0, h0);
        }
        case ResizeMode::LongEdge: {
            const std::int64_t edge = positive_field(rule.width_text, kLongEdgeTexts);
            return fit_in(edge, edge, w0, h0);
        }
        case ResizeMode::ShortEdge:
            return short_edge(positive_field(rule.width_text, kShortEdgeTexts), w0, h0);
        case ResizeMode::ByOneSide:
            break;
    }
    if (rule.side == ChosenSide::Width) {
        const std::int64_t v = positive_field(rule.width_text, kWidthSideTexts);
        return {v, scaled_side(v, h0, w0)};
    }
    const std::int64_t v = positive_field(rule.height_text, kHeightSideTexts);
    return {scaled_side(v, w0, h0), v};
}

}  // namespace

TargetSize compute_target_size(const ResizeRule& rule, int source_width, int source_height) {
    if (source_width <= 0 || source_height <= 0)
        throw Error(std::string(texts::kSourceHasNoPixels));
    const std::int64_t w0 = source_width;
    const std::int64_t h0 = source_height;
    const Sides sides = rule_sides(rule, w0, h0);
    if (rule.mode == ResizeMode::FillBox)
        return fill_box(sides.width, sides.height, w0, h0, rule.no_enlarge);
    if (rule.no_enlarge && (sides.width > w0 || sides.height > h0)) return checked_size({w0, h0});
    return checked_size(sides);
}

}  // namespace pixmerle
