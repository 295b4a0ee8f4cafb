// Presets: a name for all the settings of a run, shared by the window and the command line.
// A preset is a list of command-line options with their values ("quality" = "85",
// "keep-transparency" = "" for an option without a value); the command line feeds them
// through its own option table, the window maps each to its control, so a new setting
// joins presets by being an option. Saved presets live in config.ini, one section
// "[preset:<name>]" each, beside the program's other keys (which are never touched);
// built-in presets are not saved and cannot be changed. A preset's name compares as
// config.ini compares the section that holds it, ignoring ASCII case: "Upper" and "upper"
// are one preset (saving either replaces the section of both).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pixmerle {

inline constexpr std::string_view kPresetSectionPrefix = "preset:";

struct PresetSetting {
    std::string option;  // the command-line option without its "--"
    std::string value;   // empty for an option that takes none
    bool operator==(const PresetSetting&) const = default;
};

struct Preset {
    std::string name;
    std::vector<PresetSetting> settings;
    bool built_in = false;
};

// The presets every copy has, first in every list, named in the chosen language
// (base/user_text.h: "网页", "电子邮件", "缩略图" or "Web", "Email", "Thumbnail"), and
// found by their stable names as well (stable_name).
std::vector<Preset> built_in_presets();

struct LoadedPresets {
    std::vector<Preset> presets;        // the built-in ones, then the saved ones in file order
    std::vector<std::string> problems;  // one line for each saved preset that was skipped
};

// The presets of `config_file` (a missing or unreadable file has none saved). A saved
// preset whose name preset_name_problem refuses or that repeats an earlier one (in any
// letter case) is skipped and named in `problems`. One pass over the file. (Whether its options are valid is the user's to find out: the
// command line refuses them, the window skips them, each in its own words.)
LoadedPresets load_presets(const std::filesystem::path& config_file);

// The preset called `name` (ignoring ASCII case), by its shown name or, for a built-in one,
// its stable name, or nullptr.
const Preset* find_preset(const std::vector<Preset>& presets, std::string_view name);

// A built-in preset's name that is the same in every language ("web", "email",
// "thumbnail"), so a script keeps working whatever the locale; nullopt for a saved one.
std::optional<std::string_view> stable_name(const Preset& preset);

// Why `name` cannot be a saved preset's name (empty, holds "]" or a line break, is a
// built-in's), or nullopt when it can.
std::optional<std::string> preset_name_problem(std::string_view name);

// Stores `preset` in `config_file` (replacing a saved preset of that name), keeping every
// other line. Throws Error for a name preset_name_problem refuses, or when the file cannot
// be written (it then keeps its old contents).
void save_preset(const std::filesystem::path& config_file, const Preset& preset);

// Removes the saved preset `name`; renames it to `new_name` (which must be free, or the
// same name in other letter case). Throw
// Error as save_preset does, and when the preset is built in or not saved.
void delete_preset(const std::filesystem::path& config_file, std::string_view name);
void rename_preset(const std::filesystem::path& config_file, std::string_view name,
                   std::string_view new_name);

}  // namespace pixmerle
