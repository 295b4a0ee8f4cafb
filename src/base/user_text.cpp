#include "base/user_text.h"

#include <libintl.h>

#include <atomic>

namespace pixmerle {
namespace {

std::atomic<Language> chosen{Language::Chinese};

}  // namespace

std::string_view UserText::text() const {
    // Chinese is never looked up: whatever catalogue the environment would select, the
    // text stays the code's own.
    if (chosen.load(std::memory_order_relaxed) == Language::Chinese) return msgid_;
    return ::dgettext(kTextDomain, msgid_);
}

std::string_view CountedText::text(unsigned long count) const {
    if (chosen.load(std::memory_order_relaxed) == Language::Chinese) return msgid_;
    return ::dngettext(kTextDomain, msgid_, msgid_, count);
}

void set_text_language(Language language) { chosen.store(language, std::memory_order_relaxed); }

Language text_language() { return chosen.load(std::memory_order_relaxed); }

}  // namespace pixmerle
