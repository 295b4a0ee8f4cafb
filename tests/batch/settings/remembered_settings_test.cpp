/*
 * Checks that the keys and values of a stored settings file read back as the text values of
 * today's settings. Each case puts keys in a sorted map. remembered() looks the setting up by name
 * and gives remembered_value a lookup that answers from that map. Earlier flag values read as
 * "yes" or as no value. The earlier rule, rulewidth and ruleheight keys together give a value only
 * to the setting their rule names.
 */
#include "batch/settings/remembered_settings.h"

#include <gtest/gtest.h>

#include <map>

namespace pixmerle {
namespace {

using Stored = std::map<std::string, std::string, std::less<>>;

// find_setting's result is used unchecked, so each name must be a setting's name; a key missing
// from the map answers nullopt.
std::optional<std::string> remembered(std::string_view name, const Stored& stored) {
    return remembered_value(*find_setting(name),
                            [&](std::string_view key) -> std::optional<std::string> {
                                const auto found = stored.find(key);
                                if (found == stored.end()) return std::nullopt;
                                return found->second;
                            });
}

// The [cfg] keys and values an earlier version wrote read as the settings they meant.
TEST(RememberedSettings, EarlierKeysAndValuesReadAsTheyMeant) {
    const struct {
        Stored stored;
        const char* name;
        std::optional<std::string> value;
    } cases[] = {
        {{{"keepdate", "1"}}, "keep-date", "yes"},
        {{{"keepdate", "0"}}, "keep-date", std::nullopt},
        {{{"keep-transparency", "on"}}, "keep-transparency", "yes"},
        {{{"keep-transparency", ""}}, "keep-transparency", std::nullopt},
        {{{"progressive", "on"}}, "progressive", "yes"},
        {{{"progressive", ""}}, "progressive", std::nullopt},
        {{{"quality", ""}}, "quality", std::nullopt},
        {{{"quality", "75"}}, "quality", "75"},
        {{{"name_pattern", "{name}_s"}}, "name", "{name}_s"},
        {{{"if_exists", "number"}}, "if-exists", "number"},
        {{{"recursive", "off"}}, "no-recursive", "yes"},
        {{{"recursive", ""}}, "no-recursive", std::nullopt},
        {{{"keepanimations", "1"}}, "animation", "keep"},
        {{{"keepanimations", "0"}}, "animation", std::nullopt},
        {{{"keepgoing", "1"}}, "keep-going", "yes"},
        {{{"outputformat", "webp"}}, "format", "webp"},
        {{{"outputformat", ""}}, "format", std::nullopt},
        {{{"noenlarge", "1"}}, "no-enlarge", "yes"},
        {{{"metadata", "no-location"}}, "metadata", "no-location"},
        {{{"rule", "percent"}, {"rulewidth", "50"}, {"ruleheight", "70"}}, "percent", "50:70"},
        {{{"rule", "pixels"}, {"rulewidth", "800"}, {"ruleheight", "600"}}, "size", "800x600"},
        {{{"rule", "height"}, {"rulewidth", "5"}, {"ruleheight", "768"}}, "height", "768"},
        {{{"rule", "fill"}, {"rulewidth", "1080"}, {"ruleheight", "1080"}}, "fill", "1080x1080"},
        {{{"rule", "long"}, {"rulewidth", "1920"}}, "long-edge", "1920"},
        {{{"rule", "long"}, {"rulewidth", "1920"}}, "short-edge", std::nullopt},
        {{{"rule", "diagonal"}, {"rulewidth", "10"}}, "width", std::nullopt},
    };
    // The message shows only the map's first key. For the rule cases this is "rule", which sorts
    // before "rulewidth".
    for (const auto& c : cases)
        EXPECT_EQ(remembered(c.name, c.stored), c.value)
            << c.name << " from " << c.stored.begin()->first << "=" << c.stored.begin()->second;
}

// The key of today's spelling wins over an earlier one left in the file.
TEST(RememberedSettings, TheSettingsOwnKeyComesFirst) {
    // Both spellings of keep-date are present. "no" under the new key wins over the earlier "1",
    // and off reads as no value.
    const Stored stored = {{"keep-date", "no"},
                           {"keepdate", "1"},
                           {"fit", "10x20"},
                           {"rule", "percent"},
                           {"rulewidth", "50"}};
    EXPECT_EQ(remembered("keep-date", stored), std::nullopt);
    EXPECT_EQ(remembered("fit", stored), "10x20");
    // quality has no earlier keys, so a stored "quality" key is read only as its own.
    EXPECT_EQ(earlier_keys(*find_setting("keep-date")).size(), 1u);
    EXPECT_EQ(earlier_keys(*find_setting("fit")).size(), 3u);
    EXPECT_TRUE(earlier_keys(*find_setting("quality")).empty());
}

}  // namespace
}  // namespace pixmerle
