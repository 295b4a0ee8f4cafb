/*
 * Round-trips resize rules through rule_settings and stored_rule, with a plain map standing
 * between them as the store. Each field written under its key must come back unchanged. A missing
 * or unknown "rule" entry reads back as no rule at all, while a known one with missing fields
 * reads back with those fields empty.
 */
#include "batch/rule/rule_settings.h"

#include <gtest/gtest.h>

#include <map>

#include "batch/rule/rule_shorthand.h"

namespace pixmerle {
namespace {

using namespace testing_rules;
using Stored = std::map<std::string, std::string, std::less<>>;

// operator[] assignment means a repeated key keeps the last value written.
Stored store(const ResizeRule& rule) {
    Stored stored;
    for (const RuleSetting& setting : rule_settings(rule))
        stored[std::string(setting.key)] = setting.value;
    return stored;
}

// An absent key answers nullopt, which is how stored_rule meets a setting that was never written.
std::optional<ResizeRule> read_back(const Stored& stored) {
    return stored_rule([&](std::string_view key) -> std::optional<std::string> {
        const auto found = stored.find(key);
        if (found == stored.end()) return std::nullopt;
        return found->second;
    });
}

void expect_same(const ResizeRule& got, const ResizeRule& expected) {
    EXPECT_EQ(got.mode, expected.mode);
    EXPECT_EQ(got.width_text, expected.width_text);
    EXPECT_EQ(got.height_text, expected.height_text);
    EXPECT_EQ(got.side, expected.side);
    EXPECT_EQ(got.no_enlarge, expected.no_enlarge);
}

TEST(RuleSettings, EveryRuleComesBackAsStored) {
    for (const ResizeRule& rule :
         {rule(P, "50", "70"), rule(X, "800", "600"), rule(S, "1024", "", ChosenSide::Width),
          rule(S, "", "768", ChosenSide::Height), no_enlarge(rule(FIT, "1920", "1080")),
          rule(FILL, "1080", "1080"), rule(LONG, "1920", ""),
          no_enlarge(rule(SHORT, "1080", ""))}) {
        const std::optional<ResizeRule> back = read_back(store(rule));
        ASSERT_TRUE(back) << rule.width_text;
        expect_same(*back, rule);
    }
    // By-one-side with the height chosen is stored under "rule" as "height".
    EXPECT_EQ(store(rule(S, "", "768", ChosenSide::Height)).at("rule"), "height");
}

TEST(RuleSettings, NoRuleOrAnUnknownOneReadsAsNone) {
    EXPECT_FALSE(read_back({}));
    // An unknown rule name yields no rule, even though a width setting is present.
    EXPECT_FALSE(read_back({{"rule", "diagonal"}, {"rulewidth", "10"}}));
    const std::optional<ResizeRule> bare = read_back({{"rule", "long"}});
    ASSERT_TRUE(bare);
    expect_same(*bare, rule(LONG, "", ""));
}

}  // namespace
}  // namespace pixmerle
