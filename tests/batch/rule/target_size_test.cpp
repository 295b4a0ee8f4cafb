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

TEST(TargetSize, OversizedTargetIsAnOrdinaryError) {
    const struct {
        ResizeRule rule;
        int w0, h0;
    } cases[] = {
        {rule(P, "2000000000", "1"), 30000, 100},  // beyond the 32-bit range
        {rule(X, "16385", "16384"), 10, 10},       // one pixel row beyond 2^28
        {rule(S, "2147483647", "", ChosenSide::Width), 1, 1},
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
