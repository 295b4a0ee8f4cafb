// The texts the user reads below the window's own (the engine's, the command line's, the
// message boxes' captions): written once in the code in Chinese, the program's first
// language, and read in the language chosen for this run. The Chinese text is the GNU
// gettext msgid; its English is in the catalogue po/en.po, compiled at build time and
// installed as share/locale/en/LC_MESSAGES/pixmerle.mo. Chinese needs no catalogue: the
// text is the code's own, byte for byte.
#pragma once

#include <ostream>
#include <string_view>

namespace pixmerle {

enum class Language {
    Chinese,  // the texts as written in the code
    English,  // their translations
};

// The gettext domain of the program's catalogues.
inline constexpr const char* kTextDomain = "pixmerle";

// One text as the code writes it; read, it is in the chosen language. It reads like a
// string_view wherever one is taken (std::string(text), s += text, qt_text(text)).
class UserText {
  public:
    explicit constexpr UserText(const char* msgid) : msgid_(msgid) {}
    // The text in the chosen language; valid for the life of the process.
    std::string_view text() const;
    operator std::string_view() const { return text(); }
    // The text as written in the code.
    constexpr const char* msgid() const { return msgid_; }

    friend bool operator==(const UserText& a, std::string_view b) { return a.text() == b; }
    friend std::ostream& operator<<(std::ostream& out, const UserText& t) {
        return out << t.text();
    }

  private:
    const char* msgid_;
};

// Marks a text for the catalogue (xgettext's keyword N_) and makes it a UserText.
constexpr UserText N_(const char* msgid) { return UserText(msgid); }

// A text that goes with a count (" 张图片的大小" after "8"): Chinese has one form, English
// one per count ("image", "images"); the catalogue holds both (msgid_plural, as gettext has
// it, is the same Chinese text).
class CountedText {
  public:
    explicit constexpr CountedText(const char* msgid) : msgid_(msgid) {}
    // The text in the chosen language for `count`.
    std::string_view text(unsigned long count) const;

  private:
    const char* msgid_;
};

// Marks a counted text for the catalogue (xgettext's keyword NP_:1,2).
constexpr CountedText NP_(const char* msgid, const char* /*same msgid as plural*/) {
    return CountedText(msgid);
}

// The language UserText reads in; Chinese until set. Set once at start, before any thread
// reads a text; English needs the catalogue opened first (platform/message_catalogue.h),
// or every text stays as written.
void set_text_language(Language language);
Language text_language();

}  // namespace pixmerle
