/*
 * Tests trim_blanks, which strips spaces and control characters such as tab, CR and LF from both
 * ends. Blanks inside the text, and the UTF-8 ideographic space at either end, are kept as text.
 */
#include "common/text_trim.h"

#include <gtest/gtest.h>

namespace pixmerle {
namespace {

TEST(TrimBlanks, RemovesSpacesAndControlCharactersAtBothEndsOnly) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {" \t\r\n ", ""},
        {"  /data/out  ", "/data/out"},
        {"\t/a b/c\n", "/a b/c"},
        {"/a  b", "/a  b"},
        {" /图片/输出 ", "/图片/输出"},
        {"\xE3\x80\x80/x\xE3\x80\x80", "\xE3\x80\x80/x\xE3\x80\x80"},  // ideographic space is text
    };
    for (const auto& [text, trimmed] : cases) {
        EXPECT_EQ(trim_blanks(text), trimmed) << "[" << text << "]";
    }
}

}  // namespace
}  // namespace pixmerle
