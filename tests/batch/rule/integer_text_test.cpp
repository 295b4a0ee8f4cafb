/*
 * Pins down parse_integer_text: an optional single sign, then decimal digits, leading zeros
 * allowed, within the signed 32-bit range. Any other text, including surrounding blanks, doubled
 * signs, fractions, hex or overflow, throws an Error whose message quotes the text as given.
 */
#include "batch/rule/integer_text.h"

#include <gtest/gtest.h>

#include "base/error.h"

namespace pixmerle {
namespace {

// Both ends of the range pass: "-2147483648" reads straight to INT32_MIN, while one past either
// end is rejected below.
TEST(IntegerText, ReadsSignedDecimalsOfThe32BitRange) {
    const struct {
        const char* text;
        std::int32_t value;
    } cases[] = {{"0", 0},
                 {"50", 50},
                 {"007", 7},
                 {"+12", 12},
                 {"-12", -12},
                 {"2147483647", 2147483647},
                 {"-2147483648", INT32_MIN}};
    for (const auto& c : cases) EXPECT_EQ(parse_integer_text(c.text), c.value) << c.text;
}

TEST(IntegerText, AnythingElseIsAnErrorQuotingTheText) {
    for (const char* text : {"", "abc", " 5", "5 ", "5.0", "+-5", "++5", "-+5", "-", "+",
                             "2147483648", "-2147483649", "99999999999999999999", "0x10"}) {
        // Returning at all counts as a failure, and the caught message must match the quoted text
        // exactly.
        try {
            parse_integer_text(text);
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "'" + std::string(text) + "' is not a valid integer value");
        }
    }
}

}  // namespace
}  // namespace pixmerle
