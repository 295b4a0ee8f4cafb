#include "platform/message_catalogue.h"

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>

extern char** environ;

namespace pixmerle {
namespace {

constexpr std::string_view kLanguageVariable = "LANGUAGE";

// LANGUAGE as the user set it, once open_english_catalogue has replaced it.
bool language_variable_replaced = false;
std::optional<std::string> users_language_variable;

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// The language part of a locale name: "zh" of "zh_TW.UTF-8", "C" of "C.UTF-8".
std::string_view language_part(std::string_view locale) {
    return locale.substr(0, locale.find_first_of("_.@"));
}

bool is_c_locale(std::string_view locale) {
    const std::string_view part = language_part(locale);
    return part.empty() || part == "C" || part == "POSIX";
}

}  // namespace

LocaleVariables locale_variables() {
    // The user's LANGUAGE, not the one open_english_catalogue set.
    std::string language = language_variable_replaced ? users_language_variable.value_or("")
                                                      : variable(kLanguageVariable.data());
    return {variable("LC_ALL"), variable("LC_MESSAGES"), variable("LANG"), std::move(language)};
}

Language language_of_locale(const LocaleVariables& variables) {
    std::string_view locale = variables.lc_all;
    if (locale.empty()) locale = variables.lc_messages;
    if (locale.empty()) locale = variables.lang;
    if (is_c_locale(locale)) return Language::Chinese;
    const std::string_view first_listed =
        std::string_view(variables.language).substr(0, variables.language.find(':'));
    if (!first_listed.empty()) locale = first_listed;
    return language_part(locale) == "zh" ? Language::Chinese : Language::English;
}

bool open_english_catalogue(const std::filesystem::path& locale_dir) {
    std::error_code ignored;
    const std::filesystem::path catalogue =
        locale_dir / "en" / "LC_MESSAGES" / (std::string(kTextDomain) + ".mo");
    if (!std::filesystem::is_regular_file(catalogue, ignored)) return false;
    // gettext reads LANGUAGE only under a messages locale other than C; C.UTF-8 is built
    // into every C library since glibc 2.35, so it is there even where no locale is installed.
    const char* messages_locale = std::setlocale(LC_MESSAGES, nullptr);
    if (messages_locale == nullptr || is_c_locale(messages_locale)) {
        if (std::setlocale(LC_MESSAGES, "C.UTF-8") == nullptr) return false;
    }
    if (!language_variable_replaced) {
        if (const char* users = std::getenv(kLanguageVariable.data()))
            users_language_variable = users;
        language_variable_replaced = true;
    }
    ::setenv(kLanguageVariable.data(), "en", 1);
    ::bindtextdomain(kTextDomain, locale_dir.c_str());
    ::bind_textdomain_codeset(kTextDomain, "UTF-8");
    return true;
}

std::vector<std::string> environment_for_started_programs() {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text = *entry;
        const bool is_language = text.substr(0, text.find('=')) == kLanguageVariable;
        if (!is_language || !language_variable_replaced) entries.emplace_back(text);
    }
    if (language_variable_replaced && users_language_variable) {
        entries.push_back(std::string(kLanguageVariable) + "=" + *users_language_variable);
    }
    return entries;
}

}  // namespace pixmerle
