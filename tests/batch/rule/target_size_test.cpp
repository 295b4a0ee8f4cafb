#include "batch/rule/target_size.h"

#include <gtest/gtest.h>

#include "base/error.h"
#include "batch/batch_texts.h"
#include "batch/rule/rule_shorthand.h"

namespace pixmerle {
namespace {

using namespace testing_rules;

TEST(TargetSize, ExactTruncatingArithmetic) {
    const struct {
        ResizeRule rule;
        int w0, h0;
        TargetSize expected;
    } cases[] = {
        {rule(P, "53", "53"), 100, 100, {53, 53}},
        {rule(P, "33", "33"), 100, 100, {33, 33}},
        {rule(P, "21", "21"), 300, 300, {63, 63}},
        {rule(P, "50", "50"), 1001, 701, {500, 350}},
        {rule(P, "200", "150"), 10, 10, {20, 15}},
        {rule(P, "1", "1"), 50, 50, {1, 1}},
        {rule(X, "200", "200"), 400, 100, {200, 200}},
        {rule(S, "1024", "", ChosenSide::Width), 4000, 3000, {1024, 768}},
        {rule(S, "800", "", ChosenSide::Width), 1920, 1080, {800, 450}},
        {rule(S, "800", "", ChosenSide::Width), 1000, 333, {800, 266}},
        {rule(S, "", "300", ChosenSide::Height), 1024, 768, {400, 300}},
        {rule(S, "10", "", ChosenSide::Width), 1000, 20, {10, 1}},
        {rule(S, "16384", "", ChosenSide::Width), 1, 1, {16384, 16384}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compute_target_size(c.rule, c.w0, c.h0), c.expected)
            << c.rule.width_text << "/" << c.rule.height_text << " on " << c.w0 << "x" << c.h0;
    }
}

// The box and edge rules on portrait, landscape and square sources, boxes of both
// orientations, 1-pixel sides, and with never-enlarge. None but a fill cuts the source.
TEST(TargetSize, BoxAndEdgeRules) {
    const struct {
        ResizeRule rule;
        int w0, h0;
        TargetSize expected;
    } cases[] = {
        {rule(FIT, "1920", "1080"), 4000, 3000, {1440, 1080}},
        {rule(FIT, "1920", "1080"), 3000, 4000, {810, 1080}},
        {rule(FIT, "1920", "1080"), 3000, 3000, {1080, 1080}},
        {rule(FIT, "1080", "1920"), 4000, 3000, {1080, 810}},
        {rule(FIT, "1920", "1080"), 1920, 1080, {1920, 1080}},
        {rule(FIT, "1000", "1000"), 1001, 3, {1000, 2}},  // floor(2.997)
        {rule(FIT, "10", "10"), 1000, 1, {10, 1}},        // a side of 0 becomes 1
        {rule(FIT, "1", "1"), 7, 5, {1, 1}},
        {rule(FIT, "400", "400"), 100, 50, {400, 200}},  // enlarges when allowed
        {rule(LONG, "1920", ""), 4000, 3000, {1920, 1440}},
        {rule(LONG, "1920", ""), 3000, 4000, {1440, 1920}},
        {rule(LONG, "1920", ""), 2000, 2000, {1920, 1920}},
        {rule(LONG, "1", ""), 1, 16384, {1, 1}},
        {rule(SHORT, "1080", ""), 4000, 3000, {1440, 1080}},
        {rule(SHORT, "1080", ""), 3000, 4000, {1080, 1440}},
        {rule(SHORT, "1080", ""), 2000, 2000, {1080, 1080}},
        {rule(SHORT, "3", ""), 1000, 7, {428, 3}},
        {rule(FILL, "1080", "1080"), 4000, 3000, {1080, 1080, SourceWindow{500, 0, 3000, 3000}}},
        {rule(FILL, "1920", "1080"), 1920, 1080, {1920, 1080}},  // same aspect: no cut
        {rule(FILL, "100", "100"), 1, 1, {100, 100}},
        // never-enlarge: kept when larger on either side, untouched otherwise
        {no_enlarge(rule(FIT, "1920", "1080")), 800, 600, {800, 600}},
        {no_enlarge(rule(FIT, "1920", "1080")), 4000, 3000, {1440, 1080}},
        {no_enlarge(rule(LONG, "1920", "")), 1920, 1000, {1920, 1000}},
        {no_enlarge(rule(SHORT, "1080", "")), 1000, 4000, {1000, 4000}},
        {no_enlarge(rule(X, "2000", "500")), 1000, 1000, {1000, 1000}},
        {no_enlarge(rule(P, "150", "150")), 10, 10, {10, 10}},
        {no_enlarge(rule(S, "50", "", ChosenSide::Width)), 100, 100, {50, 50}},
        // beyond the raster limit, but kept at the source size
        {no_enlarge(rule(X, "100000", "100000")), 64, 48, {64, 48}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compute_target_size(c.rule, c.w0, c.h0), c.expected)
            << static_cast<int>(c.rule.mode) << " " << c.rule.width_text << "x"
            << c.rule.height_text << " on " << c.w0 << "x" << c.h0;
    }
}

// Fill windows worked out by hand: the centred window of the box's aspect ratio across the
// source's full width or height; with never-enlarge and a source smaller than the box on
// a side, the box at scale 1 on whole pixels, or the whole source when it fits.
TEST(TargetSize, FillWindows) {
    const struct {
        ResizeRule rule;
        int w0, h0;
        TargetSize expected;
    } cases[] = {
        // landscape into a square: cut left and right
        {rule(FILL, "1080", "1080"), 4032, 3024, {1080, 1080, SourceWindow{504, 0, 3024, 3024}}},
        // portrait into a landscape box: cut top and bottom; 3000 * 9 / 16 = 1687.5
        {rule(FILL, "1920", "1080"),
         3000,
         4000,
         {1920, 1080, SourceWindow{0, 1156.25, 3000, 1687.5}}},
        // landscape into a portrait box: 1000 * 1080 / 1920 = 562.5
        {rule(FILL, "1080", "1920"),
         1000,
         1000,
         {1080, 1920, SourceWindow{218.75, 0, 562.5, 1000}}},
        // a 1-pixel box: the centred square
        {rule(FILL, "1", "1"), 5, 2, {1, 1, SourceWindow{1.5, 0, 2, 2}}},
        // a thin source into a wide box: 3 * 1 / 100 = 0.03 rows
        {rule(FILL, "100", "1"), 3, 3, {100, 1, SourceWindow{0, 1.485, 3, 0.03}}},
        {no_enlarge(rule(FILL, "1080", "1080")),
         800,
         2000,
         {800, 1080, SourceWindow{0, 460, 800, 1080}}},
        {no_enlarge(rule(FILL, "1080", "1080")),
         2001,
         900,
         {1080, 900, SourceWindow{460, 0, 1080, 900}}},  // floor(921 / 2)
        {no_enlarge(rule(FILL, "1080", "1080")), 800, 600, {800, 600}},
        {no_enlarge(rule(FILL, "1080", "1080")),
         4000,
         3000,
         {1080, 1080, SourceWindow{500, 0, 3000, 3000}}},
    };
    for (const auto& c : cases) {
        const TargetSize got = compute_target_size(c.rule, c.w0, c.h0);
        EXPECT_EQ(got.size(), c.expected.size()) << c.rule.width_text << " on " << c.w0;
        ASSERT_EQ(got.window.has_value(), c.expected.window.has_value()) << c.w0 << "x" << c.h0;
        if (!got.window) continue;
        EXPECT_DOUBLE_EQ(got.window->left, c.expected.window->left) << c.w0 << "x" << c.h0;
        EXPECT_DOUBLE_EQ(got.window->top, c.expected.window->top) << c.w0 << "x" << c.h0;
        EXPECT_DOUBLE_EQ(got.window->width, c.expected.window->width) << c.w0 << "x" << c.h0;
        EXPECT_DOUBLE_EQ(got.window->height, c.expected.window->height) << c.w0 << "x" << c.h0;
    }
}

TEST(TargetSize, OversizedTargetIsAnOrdinaryError) {
    const struct {
        ResizeRule rule;
        int w0, h0;
    } cases[] = {
        {rule(P, "2000000000", "1"), 30000, 100},  // beyond the 32-bit range
        {rule(X, "16385", "16384"), 10, 10},       // one pixel row beyond 2^28
        {rule(S, "2147483647", "", ChosenSide::Width), 1, 1},
        {rule(FILL, "16385", "16384"), 10, 10},
        {rule(LONG, "2147483647", ""), 3, 2},
        {rule(SHORT, "16385", ""), 10, 10},
        {rule(FIT, "2147483647", "2147483647"), 2147483647, 1},
    };
    for (const auto& c : cases) {
        try {
            compute_target_size(c.rule, c.w0, c.h0);
            ADD_FAILURE() << "no error for " << c.rule.width_text;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(texts::kTargetTooLarge, 0), 0u) << e.what();
        }
    }
}

TEST(TargetSize, FieldsEditedAfterTheChecksAreCheckedAgain) {
    const struct {
        ResizeRule rule;
        std::string_view message;
    } cases[] = {
        {rule(P, "50", ""), texts::kPercentEmpty},
        {rule(P, "0", "50"), texts::kPercentNotPositive},
        {rule(X, "0", "10"), texts::kPixelsNotPositive},
        {rule(S, "-3", "", ChosenSide::Width), texts::kSideWidthInvalid},
        {rule(S, "", "", ChosenSide::Height), texts::kSideHeightInvalid},
        {rule(P, "5o", "50"), "'5o' is not a valid integer value"},
        {rule(FIT, "", "10"), texts::kPixelsEmpty},
        {rule(FILL, "10", "0"), texts::kPixelsNotPositive},
        {rule(LONG, "0", "800"), texts::kLongEdgeInvalid},
        {rule(SHORT, "", "800"), texts::kShortEdgeInvalid},
    };
    for (const auto& c : cases) {
        try {
            compute_target_size(c.rule, 100, 100);
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace pixmerle
