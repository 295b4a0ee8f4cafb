/*
 * Checks the table of setting rows that presets, config.ini and the command line share. Each row's
 * set() parses text into a RunSettings field, and current() reads it back as text, or as no value
 * at the default. stored_value and apply_stored are the forms stored files use. check_together
 * refuses combinations of settings. parse_byte_size reads sizes with binary suffixes.
 */
#include "batch/settings/setting_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "codecs/registry.h"
#include "platform/english_texts.h"

namespace pixmerle {
namespace {

// Throws for an unknown name, so a misspelt case fails the test instead of dereferencing null.
const SettingRow& row(std::string_view name) {
    const SettingRow* found = find_setting(name);
    if (found == nullptr) throw std::logic_error("no setting " + std::string(name));
    return *found;
}

TEST(SettingTable, NamesAreUniqueAndLookedUpExactly) {
    std::set<std::string_view> names;
    // insert's second member is false on a repeat, and the message names the duplicate.
    for (const SettingRow& setting : setting_rows())
        EXPECT_TRUE(names.insert(setting.name).second) << setting.name;
    // Lookup is exact: a capital letter or the command line's dashes find nothing.
    EXPECT_EQ(find_setting("Quality"), nullptr);
    EXPECT_EQ(find_setting("--quality"), nullptr);
}

// A value set through a row reads back as the same text, and as the field it names.
TEST(SettingTable, AValueReadsBackAsGiven) {
    const struct {
        const char* name;
        const char* value;
    } cases[] = {
        {"percent", "50:70"},
        {"size", "800x600"},
        {"width", "1024"},
        {"height", "768"},
        {"fit", "1920x1080"},
        {"fill", "1080x1080"},
        {"long-edge", "1920"},
        {"short-edge", "1080"},
        {"no-enlarge", ""},
        {"output", "out"},
        {"format", "webp"},
        {"quality", "70"},
        {"subsampling", "444"},
        {"progressive", ""},
        {"lossless", ""},
        {"png-level", "3"},
        {"tiff-compression", "deflate"},
        {"keep-transparency", ""},
        {"max-size", "500K"},
        {"animation", "keep"},
        {"metadata", "no-location"},
        {"colour", "keep"},
        {"keep-date", ""},
        {"name", "{name}_small"},
        {"if-exists", "number"},
        {"jobs", "3"},
        {"memory", "1048576"},
        {"keep-going", ""},
        {"no-recursive", ""},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh RunSettings, so no earlier value is read back.
        RunSettings settings;
        EXPECT_EQ(row(c.name).current(settings), std::nullopt) << c.name << " at its default";
        row(c.name).set(settings, c.value);
        // Flags are set with "" and read back as "".
        EXPECT_EQ(row(c.name).current(settings), std::optional<std::string>(c.value)) << c.name;
    }
    RunSettings settings;
    row("quality").set(settings, "70");
    row("metadata").set(settings, "no-location");
    row("no-recursive").set(settings, "");
    // A percent with no ":H" gives the height the width's value.
    row("percent").set(settings, "50");
    EXPECT_EQ(settings.image.encode.quality, 70);
    EXPECT_EQ(settings.image.metadata, MetadataChoice::KeepWithoutLocation);
    EXPECT_FALSE(settings.recursive);
    EXPECT_EQ(settings.rule.width_text, "50");
    EXPECT_EQ(settings.rule.height_text, "50");
}

// A value at the default is no value: a preset or config.ini made of it holds nothing.
TEST(SettingTable, TheDefaultIsNoValue) {
    RunSettings settings;
    // Each of these values equals its default, so after them every row reads as no value.
    row("quality").set(settings, "90");
    row("metadata").set(settings, "none");
    row("if-exists").set(settings, "skip");
    row("name").set(settings, "{name}");
    for (const SettingRow& setting : setting_rows())
        EXPECT_EQ(setting.current(settings), std::nullopt) << setting.name;
}

TEST(SettingTable, RefusesAValueInTheCommandLinesWords) {
    const struct {
        const char* name;
        const char* value;
        const char* message;
    } cases[] = {
        {"quality", "0", "--quality: the quality must be a whole number from 1 to 100, not '0'"},
        {"png-level", "10", "--png-level: the level must be a whole number from 0 to 9, not '10'"},
        {"metadata", "all",
         "--metadata: the choice must be one of none, keep, no-location, not 'all'"},
        {"fit", "0x5", "--fit: the width must be a positive whole number, not '0'"},
        {"max-size", "big", "--max-size: the size must be such as 500K or 2M, not 'big'"},
    };
    const testing::EnglishTexts english;  // the Chinese are the same constants
    for (const auto& c : cases) {
        RunSettings settings;
        try {
            row(c.name).set(settings, c.value);
            // ADD_FAILURE is used rather than FAIL, so the loop goes on to the next case.
            ADD_FAILURE() << c.name << " took " << c.value;
        } catch (const SettingError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// Presets and config.ini keep a flag as "yes"; presets of earlier versions kept it as "".
TEST(SettingTable, StoredFlagsAreYesAndEarlierEmptyOnesStillTurnOn) {
    RunSettings settings;
    row("progressive").set(settings, "");
    // A set flag is stored as "yes"; quality at its default is not stored at all.
    EXPECT_EQ(stored_value(row("progressive"), settings), "yes");
    EXPECT_EQ(stored_value(row("quality"), settings), std::nullopt);
    for (const char* stored : {"yes", ""}) {
        RunSettings back;
        apply_stored(row("keep-date"), back, stored);
        EXPECT_TRUE(back.image.keep_file_date) << '"' << stored << '"';
    }
    RunSettings off;
    // "no" leaves the flag off, and other text such as "1" is refused. An empty value turns on a
    // flag but is refused for quality.
    apply_stored(row("keep-date"), off, "no");
    EXPECT_FALSE(off.image.keep_file_date);
    EXPECT_THROW(apply_stored(row("keep-date"), off, "1"), SettingError);
    EXPECT_THROW(apply_stored(row("quality"), off, ""), SettingError);
}

// Which formats read a setting is the codecs' word: a codec's record lists what it reads.
TEST(SettingTable, FormatSettingsAreReadByTheCodecsThatSaySo) {
    for (const SettingRow& setting : setting_rows()) {
        // Rows without read_by are skipped. For each other row, a codec reads the setting exactly
        // when its name is in the list formats_reading gives.
        if (setting.read_by == nullptr) continue;
        EXPECT_FALSE(formats_reading(*setting.read_by).empty()) << setting.name;
        for (const Codec* codec : all_codecs()) {
            const auto names = formats_reading(*setting.read_by);
            EXPECT_EQ(reads(*codec, *setting.read_by),
                      std::ranges::find(names, codec->name) != names.end());
        }
    }
    // The quality row takes its low end and standard value from kQualityOption.
    EXPECT_EQ(row("quality").low, kQualityOption.low);
    EXPECT_EQ(row("quality").standard, kQualityOption.standard);
}

TEST(SettingTable, SettingsThatGoTogether) {
    RunSettings settings;
    row("min-quality").set(settings, "50");
    // min-quality alone is refused until max-size is set.
    EXPECT_THROW(check_together(settings), SettingError);
    row("max-size").set(settings, "2M");
    EXPECT_NO_THROW(check_together(settings));
    // "2M" is 2 << 20 = 2097152 bytes, and the min-quality set earlier joins the same limit.
    EXPECT_EQ(settings.image.size_limit->max_bytes, 2u << 20);
    EXPECT_EQ(settings.image.size_limit->min_quality, 50);
    row("name").set(settings, "{name}_{width}");
    // A name with {width} is refused while max-size is set.
    EXPECT_THROW(check_together(settings), SettingError);
}

TEST(MemorySize, TakesBinarySuffixesInEitherCaseWithBAndFractions) {
    // "0.5M" is 524288 = 512 << 10 and "1.5G" is 3 << 29. "B" counts only after a suffix, so
    // "500B" is refused. 17179869184G is 2^34 * 2^30 = 2^64, one past what 64 bits hold.
    const struct {
        const char* text;
        std::optional<std::uint64_t> bytes;
    } cases[] = {
        {"1048576", 1048576},
        {"512M", 512ull << 20},
        {"2G", 2ull << 30},
        {"2g", 2ull << 30},
        {"64k", 64ull << 10},
        {"1T", 1ull << 40},
        {"0", std::nullopt},
        {"", std::nullopt},
        {"G", std::nullopt},
        {"2GB", 2ull << 30},
        {"500KB", 500ull << 10},
        {"500kb", 500ull << 10},
        {"0.5M", 512ull << 10},
        {"1.5G", 3ull << 29},
        {"1.3K", 1331},                // 1331.2, rounded down
        {"0.0000001K", std::nullopt},  // seven digits
        {"0.0001K", std::nullopt},     // 0.1024 bytes: nothing
        {"1.5", std::nullopt},         // a fraction of a byte
        {"1.G", std::nullopt},
        {".5M", std::nullopt},
        {"1.5.5M", std::nullopt},
        {"500B", std::nullopt},
        {"-1G", std::nullopt},
        {"17179869184G", std::nullopt},  // 2^64 bytes
    };
    for (const auto& c : cases) EXPECT_EQ(parse_byte_size(c.text), c.bytes) << c.text;
}

}  // namespace
}  // namespace pixmerle
