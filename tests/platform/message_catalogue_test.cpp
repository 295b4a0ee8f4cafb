/*
 * Tests how the program chooses between its Chinese source texts and an English catalogue.
 * language_of_locale maps LC_ALL, LC_MESSAGES, LANG and LANGUAGE to a Language, and
 * locale_variables reads those four from the environment. open_english_catalogue makes dgettext
 * translate even though the process stays in the C locale. The last test also checks that
 * environment_for_started_programs, and a program launched with start_detached, keep the user's
 * own LANGUAGE.
 */
#include "platform/message_catalogue.h"

#include <gtest/gtest.h>
#include <libintl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/environment_override.h"
#include "platform/scratch_folder.h"
#include "platform/start_detached.h"

namespace pixmerle {
namespace {

TEST(MessageCatalogue, TheLocaleChoosesChineseForZhNoneCAndPosixAndEnglishForEveryOther) {
    struct Case {
        LocaleVariables variables;
        Language expected;
    };
    // The fields run LC_ALL, LC_MESSAGES, LANG, LANGUAGE. All empty behaves like C and chooses
    // Chinese, and any zh locale does too.
    const Case cases[] = {
        {{"", "", "", ""}, Language::Chinese},
        {{"", "", "C", ""}, Language::Chinese},
        {{"", "", "C.UTF-8", ""}, Language::Chinese},
        {{"", "", "POSIX", ""}, Language::Chinese},
        {{"", "", "zh_CN.UTF-8", ""}, Language::Chinese},
        {{"", "", "zh_TW.UTF-8", ""}, Language::Chinese},
        {{"", "", "zh_HK", ""}, Language::Chinese},
        {{"", "", "en_US.UTF-8", ""}, Language::English},
        {{"", "", "de_DE.UTF-8", ""}, Language::English},
        {{"", "", "ja_JP@euro", ""}, Language::English},
        // LC_ALL before LC_MESSAGES before LANG.
        {{"de_DE.UTF-8", "zh_CN.UTF-8", "zh_CN.UTF-8", ""}, Language::English},
        {{"C", "en_US.UTF-8", "en_US.UTF-8", ""}, Language::Chinese},
        {{"", "zh_CN.UTF-8", "en_US.UTF-8", ""}, Language::Chinese},
        {{"", "en_GB.UTF-8", "zh_CN.UTF-8", ""}, Language::English},
        // LANGUAGE's first entry counts, as gettext has it, except under C.
        {{"", "", "de_DE.UTF-8", "zh_CN:en"}, Language::Chinese},
        {{"", "", "zh_CN.UTF-8", "fr:zh_CN"}, Language::English},
        {{"", "", "C.UTF-8", "en"}, Language::Chinese},
        {{"", "", "", "en"}, Language::Chinese},
    };
    for (const Case& c : cases) {
        // The trace joins the four values with bars, so a failing case can be told apart.
        SCOPED_TRACE(c.variables.lc_all + "|" + c.variables.lc_messages + "|" + c.variables.lang +
                     "|" + c.variables.language);
        EXPECT_EQ(language_of_locale(c.variables), c.expected);
    }
}

TEST(MessageCatalogue, TheVariablesAreReadFromTheEnvironment) {
    const testing::EnvironmentOverride all("LC_ALL", std::nullopt);
    const testing::EnvironmentOverride messages("LC_MESSAGES", "fr_FR.UTF-8");
    const testing::EnvironmentOverride lang("LANG", "zh_CN.UTF-8");
    // An empty value comes back empty, the same as the unset LC_ALL above.
    const testing::EnvironmentOverride language("LANGUAGE", "");
    const LocaleVariables read = locale_variables();
    EXPECT_EQ(read.lc_all, "");
    EXPECT_EQ(read.lc_messages, "fr_FR.UTF-8");
    EXPECT_EQ(read.lang, "zh_CN.UTF-8");
    EXPECT_EQ(read.language, "");
}

// The process runs in the C locale (nothing here calls setlocale), where gettext on its own
// translates nothing; LANGUAGE names a language without a catalogue of ours.
TEST(MessageCatalogue,
     TheEnglishCatalogueIsReadUnderTheCLocaleAndStartedProgramsKeepTheirLanguage) {
    const testing::EnvironmentOverride language("LANGUAGE", "de");
    testing::ScratchFolder folder;
    // A folder holding no catalogue gives false and leaves both LANGUAGE and the untranslated text
    // as they were.
    EXPECT_FALSE(open_english_catalogue(folder.path()));
    EXPECT_STREQ(std::getenv("LANGUAGE"), "de");
    EXPECT_STREQ(::dgettext(kTextDomain, "错误："), "错误：");

    // Once the build's English catalogue is opened, dgettext translates in the C locale, and a
    // text with no entry comes back unchanged.
    ASSERT_TRUE(open_english_catalogue(PIXMERLE_BUILD_LOCALE_DIR));
    EXPECT_STREQ(::dgettext(kTextDomain, "错误："), "Error: ");
    EXPECT_STREQ(::dgettext(kTextDomain, "a text without a translation"),
                 "a text without a translation");

    // The environment for started programs holds LANGUAGE exactly once, with the user's value de.
    const std::vector<std::string> started = environment_for_started_programs();
    EXPECT_EQ(std::count(started.begin(), started.end(), "LANGUAGE=de"), 1);
    EXPECT_EQ(std::count_if(started.begin(), started.end(),
                            [](const std::string& e) { return e.starts_with("LANGUAGE="); }),
              1);

    // A program started from here sees the user's LANGUAGE, not the one set for this process.
    const std::filesystem::path report = folder / "language";
    const std::filesystem::path program = folder / "report-language";
    // The script writes to a .part file and then renames it, so the report never appears half
    // written. ${LANGUAGE-unset} prints unset when the variable is missing.
    testing::write_text(program, "#!/bin/sh\nprintf '%s' \"${LANGUAGE-unset}\" > '" +
                                     report.string() + ".part' && mv '" + report.string() +
                                     ".part' '" + report.string() + "'\n");
    ::chmod(program.c_str(), 0755);
    start_detached(program);
    // A detached program cannot be waited on, so this polls up to 1000 times at 10 ms, about ten
    // seconds in all.
    for (int attempt = 0; attempt < 1000 && !std::filesystem::exists(report); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(testing::read_text(report), "de");
}

}  // namespace
}  // namespace pixmerle
