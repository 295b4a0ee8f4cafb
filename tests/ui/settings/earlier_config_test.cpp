// A config.ini as the last release wrote it, every key of [cfg] and a preset in its
// spellings and value conventions, gives the same window and the same run; the next change
// writes each setting under its one name and leaves no earlier key behind.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTabWidget>

#include "codecs/registry.h"
#include "common/ini_file.h"
#include "ui/settings/naming_settings_page.h"
#include "ui/settings/output_settings_page.h"
#include "ui/settings/preset_choice.h"
#include "ui/window_fixture.h"

namespace pixmerle::ui {
namespace {

// Every flag here uses an earlier convention: 1 or on for true, and off for recursion. In the
// preset, an empty value stands for on. lossless and png-level are left empty in [cfg], and they
// must come out as their defaults.
constexpr char kEarlierConfig[] =
    "[cfg]\n"
    "outputdir=/nowhere\n"
    "outputformat=webp\n"
    "rule=fit\nrulewidth=1920\nruleheight=1080\nnoenlarge=1\n"
    "keep-transparency=on\n"
    "keepanimations=1\n"
    "keepgoing=1\n"
    "metadata=no-location\ncolour=keep\nkeepdate=1\n"
    "name_pattern={name}_small\nif_exists=number\nrecursive=off\n"
    "quality=72\nsubsampling=444\nprogressive=on\nlossless=\npng-level=\n"
    "tiff-compression=deflate\nmax-size=300K\nmin-quality=55\n"
    "windowrect=10,10,1300,700\n"
    "[preset:old]\n"
    "long-edge=800\nkeep-transparency=\nprogressive=\nquality=60\n";

// Reads the settings a run would be given from the window's current state.
RunSettings run_settings(const TfrmMain& window) {
    RunSettings settings;
    read_settings(window.settings(), settings);
    return settings;
}

TEST_F(WindowTest, AConfigOfTheLastReleaseGivesTheSameSettings) {
    start_window(kEarlierConfig);
    // rule=fit with rulewidth and ruleheight becomes the fit-box rule, and its texts are kept
    // exactly as written.
    EXPECT_EQ(read_resize_rule(*window).mode, ResizeMode::FitBox);
    EXPECT_EQ(read_resize_rule(*window).width_text, "1920");
    EXPECT_EQ(read_resize_rule(*window).height_text, "1080");
    const RunSettings given = run_settings(*window);
    const ImageSettings& image = given.image;
    ASSERT_TRUE(image.output_format);
    EXPECT_EQ(*image.output_format, *format_for_extension("webp"));
    EXPECT_TRUE(window->cbNoEnlarge->isChecked());
    EXPECT_TRUE(image.keep_transparency);
    EXPECT_TRUE(image.keep_animations);
    EXPECT_TRUE(given.keep_going);
    EXPECT_EQ(image.metadata, MetadataChoice::KeepWithoutLocation);
    EXPECT_TRUE(image.keep_colours);
    EXPECT_TRUE(image.keep_file_date);
    EXPECT_EQ(image.naming.pattern, "{name}_small");
    EXPECT_EQ(image.naming.if_exists, IfExists::Number);
    EXPECT_FALSE(given.recursive);
    EXPECT_FALSE(window->pgNaming->include_subfolders());
    EXPECT_EQ(image.encode.quality, 72);
    EXPECT_EQ(image.encode.subsampling, ChromaSubsampling::Full);
    EXPECT_TRUE(image.encode.progressive);
    EXPECT_EQ(image.encode.lossless, std::nullopt);
    // An empty png-level gives the default of 9.
    EXPECT_EQ(image.encode.png_level, 9);
    EXPECT_EQ(image.encode.tiff_compression, TiffCompression::Deflate);
    ASSERT_TRUE(image.size_limit);
    // 300K is read as 300 x 1024 = 307200 bytes.
    EXPECT_EQ(image.size_limit->max_bytes, 300u * 1024);
    EXPECT_EQ(image.size_limit->min_quality, 55);
    // No warnings are raised, so every earlier key and value was understood.
    EXPECT_TRUE(sink.messages.empty());

    // Its preset's flags, kept as "" then, are on.
    const int old = window->presetChoice->combo->findText("old");
    // Index 0 is the current-settings entry, so a saved preset is always above 0.
    ASSERT_GT(old, 0);
    window->presetChoice->combo->setCurrentIndex(old);
    // setCurrentIndex does not emit activated, so the test emits it as a user's choice would.
    emit window->presetChoice->combo->activated(old);
    EXPECT_TRUE(sink.messages.empty());
    const RunSettings preset = run_settings(*window);
    EXPECT_TRUE(preset.image.keep_transparency);
    EXPECT_TRUE(preset.image.encode.progressive);
    EXPECT_EQ(preset.image.encode.quality, 60);
    // keepdate=1 in [cfg] is dropped because applying a preset resets whatever the preset does not
    // hold.
    EXPECT_FALSE(preset.image.keep_file_date);  // what the preset does not hold is reset
    // long-edge=800 switches the rule to the long-edge mode.
    EXPECT_EQ(read_resize_rule(*window).mode, ResizeMode::LongEdge);
}

TEST_F(WindowTest, TheNextChangeWritesTheOneSpellingAndDropsTheEarlierKeys) {
    start_window(kEarlierConfig);
    window->pgOutputSettings->spnQuality->setValue(73);
    // A single edit is enough to rewrite the whole [cfg] section.
    emit window->pgOutputSettings->edited();
    const auto stored = [&](const char* key) {
        return read_ini_value(config_file(), kConfigSection, key);
    };
    EXPECT_EQ(stored("quality"), "73");
    EXPECT_EQ(stored("format"), "webp");
    EXPECT_EQ(stored("keep-date"), "yes");
    EXPECT_EQ(stored("keep-going"), "yes");
    EXPECT_EQ(stored("animation"), "keep");
    // recursive=off is now written as its opposite, no-recursive=yes.
    EXPECT_EQ(stored("no-recursive"), "yes");
    EXPECT_EQ(stored("name"), "{name}_small");
    EXPECT_EQ(stored("progressive"), "yes");
    EXPECT_EQ(stored("keep-transparency"), "yes");
    EXPECT_EQ(stored("png-level"), std::nullopt);  // a default is no key
    // None of the earlier spellings may survive the rewrite.
    for (const char* earlier : {"outputformat", "keepdate", "keepgoing", "keepanimations",
                                "recursive", "name_pattern", "if_exists"})
        EXPECT_EQ(stored(earlier), std::nullopt) << earlier;
    // Keys that were not renamed, such as outputdir and windowrect, stay as they were.
    EXPECT_EQ(stored("outputdir"), "/nowhere");
    EXPECT_EQ(stored("windowrect"), "10,10,1300,700");
    // The rule's keys go when a run starts with a rule (its own remembering).
    EXPECT_EQ(stored("rule"), "fit");

    // Destroying the window and starting again rereads the rewritten config.ini.
    window.reset();
    start_window();
    const RunSettings again = run_settings(*window);
    EXPECT_EQ(again.image.encode.quality, 73);
    // keep-date=yes, the new spelling, reads back as true.
    EXPECT_TRUE(again.image.keep_file_date);
    EXPECT_FALSE(again.recursive);
    EXPECT_EQ(read_resize_rule(*window).mode, ResizeMode::FitBox);
}

}  // namespace
}  // namespace pixmerle::ui
