/*
 * Drives check_batch_request through a table of named cases and expects only the first failing
 * check's outcome and text. The output folder is checked first, then the row count, then the
 * fields the rule's mode reads. A failed field check returns a Warning, and no rows returns
 * Information. Text that is not an integer is not returned as a result but throws an Error quoting
 * it.
 */
#include "batch/rule/validation.h"

#include <gtest/gtest.h>

#include "base/error.h"
#include "batch/batch_texts.h"
#include "batch/rule/rule_shorthand.h"

namespace pixmerle {
namespace {

// name becomes the instance's test name, so gtest needs it unique and made of letters, digits and
// underscores. text is empty when the outcome is Passed.
struct CheckCase {
    const char* name;
    std::string folder;
    int rows;
    ResizeRule rule;
    CheckOutcome outcome;
    std::string_view text;
};

using namespace testing_rules;
constexpr auto W = CheckOutcome::Warning;
constexpr auto OK = CheckOutcome::Passed;

// The order of checks shows in these cases. An empty or all-blank folder wins over zero rows and
// bad fields. An empty field is reported before a zero in the other field. Once a width of 0
// fails, the junk height is never parsed, so no Error is thrown.
const CheckCase kCases[] = {
    {"folder_and_list_empty_folder_first", "", 0, rule(P, "", ""), W, texts::kNoOutputFolder},
    {"folder_of_blanks_is_empty", " \t ", 3, rule(P, "50", "50"), W, texts::kNoOutputFolder},
    {"no_rows_is_information", "/out", 0, rule(P, "50", "50"), CheckOutcome::Information,
     texts::kNoImages},
    {"percent_passes", "/out", 1, rule(P, "50", "70"), OK, ""},
    {"percent_above_100_passes", "/out", 1, rule(P, "250", "300"), OK, ""},
    {"percent_height_zero", "/out", 1, rule(P, "50", "0"), W, texts::kPercentNotPositive},
    {"percent_empty_before_zero", "/out", 1, rule(P, "0", ""), W, texts::kPercentEmpty},
    {"percent_negative", "/out", 1, rule(P, "-5", "50"), W, texts::kPercentNotPositive},
    {"pixels_passes", "/out", 2, rule(X, "800", "600"), OK, ""},
    {"pixels_width_empty", "/out", 2, rule(X, "", "600"), W, texts::kPixelsEmpty},
    {"pixels_width_zero", "/out", 2, rule(X, "0", "600"), W, texts::kPixelsNotPositive},
    {"pixels_width_zero_height_not_read", "/out", 2, rule(X, "0", "junk"), W,
     texts::kPixelsNotPositive},
    {"side_width_ignores_height_field", "/out", 1, rule(S, "800", "", ChosenSide::Width), OK, ""},
    {"side_width_empty", "/out", 1, rule(S, "", "300", ChosenSide::Width), W,
     texts::kSideWidthInvalid},
    {"side_width_zero", "/out", 1, rule(S, "0", "300", ChosenSide::Width), W,
     texts::kSideWidthInvalid},
    {"side_height_ignores_width_field", "/out", 1, rule(S, "abc", "300", ChosenSide::Height), OK,
     ""},
    {"side_height_empty", "/out", 1, rule(S, "800", "", ChosenSide::Height), W,
     texts::kSideHeightInvalid},
    {"side_height_negative", "/out", 1, rule(S, "800", "-1", ChosenSide::Height), W,
     texts::kSideHeightInvalid},
    {"fit_passes", "/out", 1, rule(FIT, "1920", "1080"), OK, ""},
    {"fit_height_empty", "/out", 1, rule(FIT, "1920", ""), W, texts::kPixelsEmpty},
    {"fill_width_zero", "/out", 1, rule(FILL, "0", "1080"), W, texts::kPixelsNotPositive},
    {"long_edge_passes_height_not_read", "/out", 1, rule(LONG, "1920", "junk"), OK, ""},
    {"long_edge_empty", "/out", 1, rule(LONG, "", "1920"), W, texts::kLongEdgeInvalid},
    {"short_edge_negative", "/out", 1, rule(SHORT, "-1", ""), W, texts::kShortEdgeInvalid},
};

class CheckTable : public testing::TestWithParam<CheckCase> {};

// Outcome and text are compared separately, so the right outcome with another message still fails.
TEST_P(CheckTable, FirstFailingCheckAndItsText) {
    const CheckCase& c = GetParam();
    const CheckResult result = check_batch_request(c.folder, c.rows, c.rule);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.text, c.text);
}

// The fourth argument names each instance after the case's name field rather than its index.
INSTANTIATE_TEST_SUITE_P(Checks, CheckTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CheckCase>& info) {
                             return std::string(info.param.name);
                         });

// A single blank is not taken as empty, and 2147483648 is past the int32 range; both throw instead
// of returning a Warning.
TEST(CheckIntegers, FieldThatIsNotAnIntegerIsAnErrorQuotingIt) {
    const struct {
        ResizeRule rule;
        const char* message;
    } cases[] = {
        {rule(P, "abc", "50"), "'abc' is not a valid integer value"},
        {rule(P, "50", "5x"), "'5x' is not a valid integer value"},
        {rule(P, "50", " "), "' ' is not a valid integer value"},  // a blank is not empty
        {rule(X, "2147483648", "10"), "'2147483648' is not a valid integer value"},
        {rule(S, "1e3", "", ChosenSide::Width), "'1e3' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        try {
            check_batch_request("/out", 1, c.rule);
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(CheckIntegers, BoundaryOfTheIntegerRangePasses) {
    // The largest int32 and a leading plus sign are both accepted by the check.
    EXPECT_EQ(check_batch_request("/out", 1, rule(X, "2147483647", "+7")).outcome, OK);
}

}  // namespace
}  // namespace pixmerle
