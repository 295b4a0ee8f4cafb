/*
 * Checks that visible_text keeps printable UTF-8 as it is while rewriting control bytes, C1 code
 * points, bytes that are not valid UTF-8, and backslashes as escapes.
 */
#include "cli/visible_text.h"

#include <gtest/gtest.h>

namespace pixmerle {
namespace {

TEST(VisibleText, ControlCharactersAndBrokenBytesBecomeEscapes) {
    // Each case pairs raw text with what is shown; the shown text doubles as the failure label.
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"photo 1.png", "photo 1.png"},
        {"照片.jpg", "照片.jpg"},
        {"a\nb\rc\td", "a\\nb\\rc\\td"},
        {"\x1b[2J\x1b]0;title\x07.png", "\\e[2J\\e]0;title\\x07.png"},
        {std::string("nul\0.png", 8), "nul\\x00.png"},
        {"del\x7f", "del\\x7F"},
        {"c1\xc2\x9b"
         "31m",
         "c1\\u009B31m"},  // the one-byte CSI as UTF-8
        {"\xc2\xa0nbsp", "\xc2\xa0nbsp"},
        {"bad\xff\xc3", "bad\\xFF\\xC3"},
        {"overlong\xc0\xaf", "overlong\\xC0\\xAF"},
        {"surrogate\xed\xa0\x80", "surrogate\\xED\\xA0\\x80"},
        {"back\\slash", "back\\\\slash"},
    };
    // A doubled backslash keeps a real "\n" in a name apart from an escaped newline.
    for (const auto& c : cases) EXPECT_EQ(cli::visible_text(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace pixmerle
