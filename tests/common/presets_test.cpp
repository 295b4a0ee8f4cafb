// Presets kept in config.ini beside the program's own keys: saved, reloaded as a restart
// would, renamed and deleted; the built-in ones untouchable; damaged sections skipped.
#include "common/presets.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "base/error.h"
#include "common/ini_file.h"
#include "support/scratch_folder.h"

namespace pixmerle {
namespace {

using testing::ScratchFolder;

// Reads the file as raw bytes, so CRLF line ends compare exactly.
std::string text_of(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Binary mode keeps \r\n in the text as written.
void write_text(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// Names in load order, which is how the tests see that built-in presets come first.
std::vector<std::string> names(const LoadedPresets& loaded) {
    std::vector<std::string> list;
    for (const Preset& preset : loaded.presets) list.push_back(preset.name);
    return list;
}

// The byte prefix checked below is the file's original 41 bytes: 7 for [cfg] plus CRLF, 24 for the
// outputdir line and 10 for the comment line. Presets must therefore be added after them,
// untouched. keep-transparency, with its empty value, must still come back as saved.
TEST(Presets, SavedOnesComeBackAfterTheBuiltInOnesAndTheFileKeepsItsOtherLines) {
    const ScratchFolder folder;
    const auto file = folder / "config.ini";
    write_text(file, "[cfg]\r\noutputdir=/home/me/out\r\n; a note\r\n");
    const Preset shop{"店铺 photos", {{"width", "1600"}, {"keep-transparency", ""}}, false};
    save_preset(file, shop);
    save_preset(file, {"second", {{"quality", "70"}}, false});

    // The three built-in presets come first, then the saved ones in the order they were saved.
    const LoadedPresets loaded = load_presets(file);
    EXPECT_TRUE(loaded.problems.empty());
    EXPECT_EQ(names(loaded),
              (std::vector<std::string>{"网页", "电子邮件", "缩略图", "店铺 photos", "second"}));
    EXPECT_EQ(find_preset(loaded.presets, "店铺 photos")->settings, shop.settings);
    EXPECT_TRUE(find_preset(loaded.presets, "网页")->built_in);
    EXPECT_EQ(ini_lookup(text_of(file), "cfg", "outputdir"), "/home/me/out");
    EXPECT_EQ(text_of(file).substr(0, 41), "[cfg]\r\noutputdir=/home/me/out\r\n; a note\r\n");

    // Saving again replaces the section, in place.
    save_preset(file, {"店铺 photos", {{"width", "800"}}, false});
    // Saving under an existing name replaces its settings without moving it: the names keep their
    // order, and width 800 replaces both earlier settings.
    const LoadedPresets again = load_presets(file);
    EXPECT_EQ(names(again), names(loaded));
    EXPECT_EQ(find_preset(again.presets, "店铺 photos")->settings,
              (std::vector<PresetSetting>{{"width", "800"}}));
}

// After renaming a to c, c lists after b and keeps a's quality 70.
TEST(Presets, RenameAndDeleteTouchOnlySavedPresets) {
    const ScratchFolder folder;
    const auto file = folder / "config.ini";
    save_preset(file, {"a", {{"quality", "70"}}, false});
    save_preset(file, {"b", {{"quality", "60"}}, false});
    rename_preset(file, "a", "c");
    EXPECT_EQ(names(load_presets(file)),
              (std::vector<std::string>{"网页", "电子邮件", "缩略图", "b", "c"}));
    EXPECT_EQ(find_preset(load_presets(file).presets, "c")->settings,
              (std::vector<PresetSetting>{{"quality", "70"}}));
    // Rename throws when the new name is taken, the old one is missing, or the new name is a
    // built-in one.
    EXPECT_THROW(rename_preset(file, "b", "c"), Error);
    EXPECT_THROW(rename_preset(file, "missing", "d"), Error);
    EXPECT_THROW(rename_preset(file, "b", "网页"), Error);
    // Built-in names cannot be deleted or saved over. A name with ] would end the [preset:...]
    // header early, and an empty name leaves nothing after the colon, so both are refused.
    EXPECT_THROW(delete_preset(file, "网页"), Error);
    EXPECT_THROW(save_preset(file, {"电子邮件", {}, false}), Error);
    EXPECT_THROW(save_preset(file, {"x]y", {}, false}), Error);
    EXPECT_THROW(save_preset(file, {"", {}, false}), Error);
    delete_preset(file, "b");
    EXPECT_EQ(names(load_presets(file)),
              (std::vector<std::string>{"网页", "电子邮件", "缩略图", "c"}));
}

TEST(Presets, DamagedSectionsAreSkippedWithAMessageAndTheRestLoad) {
    const ScratchFolder folder;
    const auto file = folder / "config.ini";
    // There are three faults: an empty name, a second [preset:ok], and a section named like a
    // built-in. The line without = inside the first ok section is not one of them, since only
    // three problems are reported and that section still loads.
    write_text(file,
               "[cfg]\noutputdir=/o\n[preset:]\nquality=1\n[preset:ok]\nquality=75\nno equals "
               "sign\n[preset:ok]\nquality=5\n[preset:网页]\nquality=1\n");
    const LoadedPresets loaded = load_presets(file);
    EXPECT_EQ(names(loaded), (std::vector<std::string>{"网页", "电子邮件", "缩略图", "ok"}));
    EXPECT_EQ(find_preset(loaded.presets, "ok")->settings,
              (std::vector<PresetSetting>{{"quality", "75"}}));
    // Problems follow file order: the empty name first, the built-in clash last.
    ASSERT_EQ(loaded.problems.size(), 3u);
    EXPECT_NE(loaded.problems[0].find("[preset:]"), std::string::npos) << loaded.problems[0];
    EXPECT_NE(loaded.problems[2].find("built-in"), std::string::npos) << loaded.problems[2];
    // A missing file has only the built-in presets.
    EXPECT_EQ(load_presets(folder / "none.ini").presets.size(), built_in_presets().size());
}

// A preset's name compares as config.ini compares its section, ignoring ASCII case: a
// name that differs from an earlier one only in case is that name again, skipped and said;
// finding, renaming and deleting take it in any case.
TEST(Presets, NamesThatDifferOnlyInCaseAreOnePreset) {
    const ScratchFolder folder;
    const auto file = folder / "config.ini";
    // The [preset: prefix itself matches in any case, so [Preset:UPPER] is also read as a preset
    // and reported as a repeat of Upper.
    write_text(file, "[preset:Upper]\nwidth=100\n[preset:upper]\nwidth=200\n[Preset:UPPER]\n"
                     "width=300\n[preset:other]\nwidth=400\n");
    const LoadedPresets loaded = load_presets(file);
    EXPECT_EQ(names(loaded),
              (std::vector<std::string>{"网页", "电子邮件", "缩略图", "Upper", "other"}));
    ASSERT_EQ(loaded.problems.size(), 2u);
    EXPECT_NE(loaded.problems[0].find("[preset:upper]"), std::string::npos) << loaded.problems[0];
    EXPECT_NE(loaded.problems[0].find("comes earlier"), std::string::npos) << loaded.problems[0];
    EXPECT_NE(loaded.problems[1].find("[Preset:UPPER]"), std::string::npos) << loaded.problems[1];
    // find_preset ignores case and returns the first of the name, spelled as stored, with width
    // 100.
    EXPECT_EQ(find_preset(loaded.presets, "uPPER")->name, "Upper");
    EXPECT_EQ(find_preset(loaded.presets, "uPPER")->settings,
              (std::vector<PresetSetting>{{"width", "100"}}));

    // UPPER clashes with the existing Upper. Changing only the case of the preset's own name is
    // allowed.
    EXPECT_THROW(rename_preset(file, "other", "UPPER"), Error);
    rename_preset(file, "other", "Other");  // a case-only rename of itself
    delete_preset(file, "upper");           // the first of that name: Upper
    const LoadedPresets after = load_presets(file);
    // Deleting removed only the first section of that name, so the once-skipped [preset:upper] now
    // loads, with width 200.
    EXPECT_EQ(names(after), (std::vector<std::string>{"网页", "电子邮件", "缩略图", "upper", "Other"}));
    EXPECT_EQ(find_preset(after.presets, "upper")->settings,
              (std::vector<PresetSetting>{{"width", "200"}}));
}

}  // namespace
}  // namespace pixmerle
