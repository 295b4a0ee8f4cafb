// The language of every text the user reads, chosen once at start: cfg/language of
// config.ini when it is "zh_CN" or "en", otherwise the locale's (Chinese for zh_*, no locale,
// C and POSIX; English for every other: platform/message_catalogue.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/user_text.h"

namespace pixmerle {

// The config.ini key (section cfg) and its two values.
inline constexpr const char* kLanguageKey = "language";
inline constexpr std::string_view kChineseSetting = "zh_CN";
inline constexpr std::string_view kEnglishSetting = "en";

// The language `setting` (cfg/language as stored, or nullopt) names; any other value, as a
// missing one, leaves the choice to the locale of this process's environment.
Language chosen_language(const std::optional<std::string>& setting);

// Makes the engine's texts (base/user_text.h) read in `language`, opening the English
// catalogue beside the program (../share/locale from its folder, or the build tree's for a
// program run where it was built). Returns the language in effect: Chinese when the English
// catalogue cannot be found, so the program never speaks half in one language.
Language use_language(Language language);

}  // namespace pixmerle
