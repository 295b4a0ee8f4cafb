/*
 * Checks that rule_label gives each resize mode a label of a few characters, built from the fields
 * that mode reads plus a mode prefix or suffix.
 */
#include "batch/rule/rule_label.h"

#include <gtest/gtest.h>

#include "batch/rule/rule_shorthand.h"

namespace pixmerle {
namespace {

using namespace testing_rules;

// Equal percentages collapse to one "50%". By-one-side shows only the chosen field, so the other
// field's 9 never appears. Never-enlarge adds nothing to the label.
TEST(RuleLabel, EveryRuleInAFewCharacters) {
    const struct {
        ResizeRule rule;
        const char* label;
    } cases[] = {
        {rule(P, "50", "50"), "50%"},
        {rule(P, "50", "70"), "50%x70%"},
        {rule(X, "1920", "1080"), "1920x1080"},
        {rule(S, "1024", "9", ChosenSide::Width), "w1024"},
        {rule(S, "9", "768", ChosenSide::Height), "h768"},
        {rule(FIT, "1920", "1080"), "fit1920x1080"},
        {rule(FILL, "1080", "1080"), "fill1080x1080"},
        {rule(LONG, "1920", ""), "long1920"},
        {rule(SHORT, "1080", ""), "short1080"},
        {no_enlarge(rule(LONG, "1920", "")), "long1920"},
    };
    for (const auto& c : cases) EXPECT_EQ(rule_label(c.rule), c.label);
}

}  // namespace
}  // namespace pixmerle
