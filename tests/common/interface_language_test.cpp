/*
 * Tests how the interface language is chosen from a setting and the LANG variable. It also checks
 * that switching the language changes the error prefix and captions that other code reads. The
 * fixture holds a LangAlone member and resets the language to Chinese in TearDown, so one test's
 * choice does not carry into the next.
 */
#include "common/interface_language.h"

#include <gtest/gtest.h>

#include "base/error.h"
#include "common/messages.h"
#include "platform/environment_override.h"

namespace pixmerle {
namespace {

class InterfaceLanguage : public ::testing::Test {
  protected:
    // use_language changes shared state, so each test ends back on Chinese.
    void TearDown() override { set_text_language(Language::Chinese); }
    testing::LangAlone lang_alone_;
};

// Only exactly "en" or "zh_CN" overrides the locale; "", "fr" and "EN" fall back to LANG. There,
// en_US and de_DE give English, while an unset LANG, "C" or zh_TW gives Chinese.
TEST_F(InterfaceLanguage, TheSettingOverridesTheLocaleAndAnyOtherValueLeavesItToTheLocale) {
    struct Case {
        std::optional<std::string> setting;
        std::optional<std::string> lang;
        Language expected;
    };
    const Case cases[] = {
        {"en", std::nullopt, Language::English},
        {"en", "zh_CN.UTF-8", Language::English},
        {"zh_CN", "en_US.UTF-8", Language::Chinese},
        {"zh_CN", "de_DE.UTF-8", Language::Chinese},
        {std::nullopt, "de_DE.UTF-8", Language::English},
        {std::nullopt, std::nullopt, Language::Chinese},
        {std::nullopt, "C", Language::Chinese},
        {"", "en_US.UTF-8", Language::English},
        {"fr", "zh_TW.UTF-8", Language::Chinese},
        {"EN", "C", Language::Chinese},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting.value_or("(none)") + " / " + c.lang.value_or("(unset)"));
        // Scoped to one case, so LANG is back to its earlier state before the next case.
        const testing::EnvironmentOverride lang("LANG", c.lang);
        EXPECT_EQ(chosen_language(c.setting), c.expected);
    }
}

// use_language returns the language it put in place. kErrorPrefix is checked both directly and as
// std::string, so it reads as the chosen text either way.
TEST_F(InterfaceLanguage, TheEngineReadsEnglishOnceChosenAndTheCodesOwnTextsOtherwise) {
    EXPECT_EQ(use_language(Language::English), Language::English);
    EXPECT_EQ(kErrorPrefix, "Error: ");
    EXPECT_EQ(message_caption(MessageKind::Warning), "Warning");
    EXPECT_EQ(message_caption(MessageKind::Question), "Information");

    EXPECT_EQ(use_language(Language::Chinese), Language::Chinese);
    EXPECT_EQ(kErrorPrefix, "错误：");
    EXPECT_EQ(std::string(kErrorPrefix), "错误：");
    EXPECT_EQ(message_caption(MessageKind::Error), "错误");
    EXPECT_EQ(message_caption(MessageKind::Info), "提示");
}

}  // namespace
}  // namespace pixmerle
