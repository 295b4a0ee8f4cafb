#include "ui/list/path_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pixmerle::ui {
namespace {

// Every byte string comes back exactly; valid UTF-8 reads as its characters and each
// byte that is not part of it as one carried unit.
TEST(PathBytes, EveryByteStringRoundTripsAndOnlyStrayBytesAreCarried) {
    struct Case {
        std::string bytes;
        QString shown;
    };
    const std::vector<Case> cases = {
        {"/photos/a.png", "/photos/a.png"},
        {"/照片/一.jpg", "/照片/一.jpg"},
        {"bad\xffname.png", "bad\\xffname.png"},
        {"\xc0\x80", "\\xc0\\x80"},                    // an overlong NUL
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // an encoded surrogate
        {"\xe4\xb8", "\\xe4\\xb8"},                    // a character cut short
        {"\xf0\x9f\x98\x80.png", "\U0001F600.png"},    // four bytes, one character
        {"\xf5\x80\x80\x80", "\\xf5\\x80\\x80\\x80"},  // beyond U+10FFFF
        {"\x80\xe4\xb8\x80\xbf", "\\x80一\\xbf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const QString carried =
            path_text(QByteArrayView(c.bytes.data(), qsizetype(c.bytes.size())));
        EXPECT_EQ(path_bytes(carried).toStdString(), c.bytes);
        EXPECT_EQ(to_fs_path(carried).native(), c.bytes);
        EXPECT_EQ(shown_path(carried), c.shown);
    }
}

TEST(PathBytes, EveryByteValueSurvivesInAnyPosition) {
    std::string all;
    for (int byte = 1; byte < 256; ++byte) all += static_cast<char>(byte);
    const QString carried = path_text(QByteArrayView(all.data(), qsizetype(all.size())));
    EXPECT_EQ(path_bytes(carried).toStdString(), all);
}

}  // namespace
}  // namespace pixmerle::ui
