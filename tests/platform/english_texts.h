// The code's texts (base/user_text.h) read in English for the life of an object, from the
// catalogue the build made (PIXMERLE_BUILD_LOCALE_DIR), so a test can compare what the
// program says in English against the same constants it compares in Chinese.
#pragma once

#include <gtest/gtest.h>

#include "platform/environment_override.h"
#include "platform/message_catalogue.h"

namespace pixmerle::testing {

class EnglishTexts {
  public:
    EnglishTexts() {
        static const bool opened = [] {
            // Opening sets LANGUAGE for this process; programs the test starts keep theirs.
            const EnvironmentOverride keep("LANGUAGE", std::nullopt);
            return open_english_catalogue(PIXMERLE_BUILD_LOCALE_DIR);
        }();
        EXPECT_TRUE(opened) << "no catalogue in " << PIXMERLE_BUILD_LOCALE_DIR;
        set_text_language(Language::English);
    }
    ~EnglishTexts() { set_text_language(Language::Chinese); }
    EnglishTexts(const EnglishTexts&) = delete;
    EnglishTexts& operator=(const EnglishTexts&) = delete;

  private:
    EnvironmentOverride language_{"LANGUAGE", "en"};  // as open_english_catalogue leaves it
};

}  // namespace pixmerle::testing
