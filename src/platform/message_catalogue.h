// Which language the locale asks for, and making the C library's gettext read the
// program's English catalogue (base/user_text.h) whatever the locale: gettext translates
// nothing under C or POSIX, and a locale that is not installed leaves the process in C, so
// neither may decide whether the English texts can be read.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/user_text.h"

namespace pixmerle {

// The locale variables as the environment sets them (LANGUAGE as the user set it, before
// open_english_catalogue); a missing one reads as empty.
struct LocaleVariables {
    std::string lc_all;
    std::string lc_messages;
    std::string lang;
    std::string language;  // GNU's list of message languages, "de:en"
};

LocaleVariables locale_variables();

// The language the messages locale asks for: the first of LC_ALL, LC_MESSAGES and LANG that
// is not empty, or, as gettext has it, the first entry of LANGUAGE when that locale is not C.
// Chinese for zh (zh_CN, zh_TW.UTF-8, ...), for no locale at all and for C and POSIX (with
// or without a codeset, as C.UTF-8); English for every other.
Language language_of_locale(const LocaleVariables& variables);

// Makes gettext read <locale_dir>/en/LC_MESSAGES/pixmerle.mo for kTextDomain, in UTF-8,
// from now on and whatever the locale. Sets this process's LANGUAGE to "en" (and its
// messages category to C.UTF-8 while it is C or POSIX); programs it starts get the user's
// own (environment_for_started_programs). False, with nothing changed, when the catalogue
// is missing. Call it before other threads run.
bool open_english_catalogue(const std::filesystem::path& locale_dir);

// "NAME=value" for every variable of this process's environment, with LANGUAGE as it was
// before open_english_catalogue, so a program started from here speaks the user's language.
std::vector<std::string> environment_for_started_programs();

}  // namespace pixmerle
