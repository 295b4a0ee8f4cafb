/*
 * Stores saved presets as "[preset:NAME]" sections of config.ini through the ini_file routines,
 * while built-in presets come from a fixed table and never reach the file. load_presets reads the
 * file once, skipping sections that are not presets and those with refused or repeated names.
 * Save, delete and rename each read the whole text, check names against it and write back the
 * whole text rebuilt by ini_set_section. Names compare ignoring ASCII case throughout, as the ini
 * layer compares sections.
 */
#include "common/presets.h"

#include <algorithm>
#include <unordered_set>

#include "base/ascii.h"
#include "base/error.h"
#include "base/user_text.h"
#include "common/ini_file.h"
#include "platform/file_contents.h"
#include "platform/user_folders.h"

namespace pixmerle {
namespace {

// Each built-in preset's stable name, the same in every language, and its shown name.
struct BuiltInName {
    std::string_view stable;
    UserText shown;
};
// built_in_presets picks entries by position 0, 1 and 2, so the order here must match its list.
constexpr BuiltInName kBuiltInNames[] = {
    {"web", N_("网页")},
    {"email", N_("电子邮件")},
    {"thumbnail", N_("缩略图")},
};

// "Web" gives "preset:Web"; the lower-case prefix still matches "[PRESET:Web]" because section
// names fold case.
std::string section_of(std::string_view name) {
    return std::string(kPresetSectionPrefix) + std::string(name);
}

// A missing file reads as empty text, so saving into it starts a new file.
std::string file_text(const std::filesystem::path& config_file) {
    return read_file_contents(config_file).value_or(std::string());
}

IniEntries entries_of(const Preset& preset) {
    IniEntries entries;
    for (const PresetSetting& setting : preset.settings)
        entries.emplace_back(setting.option, setting.value);
    return entries;
}

// The preset's name of a "[preset:NAME]" section; nullopt for the program's other sections.
// The prefix, as every section name, compares ignoring ASCII case.
std::optional<std::string_view> preset_name_of(std::string_view section) {
    // substr clamps to the section's length, so a name shorter than the prefix compares unequal
    // instead of throwing.
    if (!equal_ignoring_ascii_case(section.substr(0, kPresetSectionPrefix.size()),
                                   kPresetSectionPrefix))
        return std::nullopt;
    // "PRESET:Trip" gives "Trip"; a bare "preset:" gives an empty name, which preset_name_problem
    // then refuses.
    return section.substr(kPresetSectionPrefix.size());
}

bool is_saved(std::string_view text, std::string_view name) {
    return std::ranges::any_of(ini_sections(text), [&](const std::string& section) {
        return equal_ignoring_ascii_case(section, section_of(name));
    });
}

void check_name(std::string_view name) {
    if (const std::optional<std::string> problem = preset_name_problem(name)) throw Error(*problem);
}

void check_saved(std::string_view text, std::string_view name) {
    if (!is_saved(text, name))
        throw Error("The preset \"" + std::string(name) + "\" is built in or not saved");
}

}  // namespace

std::vector<Preset> built_in_presets() {
    return {
        {std::string(kBuiltInNames[0].shown),
         {{"long-edge", "1920"}, {"quality", "85"}, {"metadata", "no-location"}},
         true},
        {std::string(kBuiltInNames[1].shown), {{"long-edge", "1280"}, {"max-size", "500K"}}, true},
        {std::string(kBuiltInNames[2].shown), {{"fit", "320x320"}}, true},
    };
}

LoadedPresets load_presets(const std::filesystem::path& config_file) {
    // Built-ins go first, so find_preset, which takes the first match, finds them before any saved
    // preset.
    LoadedPresets loaded{built_in_presets(), {}};
    std::string text;
    try {
        text = file_text(config_file);
    } catch (const Error& e) {
        loaded.problems.push_back(e.what());
        return loaded;
    }
    // With folded names, "Upper" after "upper" is a repeat; only the first section of a name is
    // kept, as an ini reader that takes the first would.
    std::unordered_set<std::string> taken;  // the names so far, folded
    for (IniSection& section : ini_sections_with_entries(text)) {
        const std::optional<std::string_view> name = preset_name_of(section.name);
        if (!name) continue;
        std::optional<std::string> problem = preset_name_problem(*name);
        // The insert runs only for names that passed preset_name_problem, so a refused name
        // reserves nothing.
        if (!problem && !taken.insert(ascii_folded(*name)).second)
            problem = "a preset of that name (letter case aside) comes earlier";
        if (problem) {
            loaded.problems.push_back("Skipped the preset [" + section.name + "] of " +
                                      config_file.string() + ": " + *problem);
            continue;
        }
        Preset preset{std::string(*name), {}, false};
        // The entries are moved out, since the section list is a temporary of this pass.
        for (auto& [option, value] : section.entries)
            preset.settings.push_back({std::move(option), std::move(value)});
        loaded.presets.push_back(std::move(preset));
    }
    return loaded;
}

const Preset* find_preset(const std::vector<Preset>& presets, std::string_view name) {
    const auto found = std::ranges::find_if(presets, [&](const Preset& preset) {
        // A built-in also answers to its stable name, so "web" finds it whatever the interface
        // language.
        return equal_ignoring_ascii_case(preset.name, name) ||
               (preset.built_in && stable_name(preset) &&
                equal_ignoring_ascii_case(*stable_name(preset), name));
    });
    return found == presets.end() ? nullptr : &*found;
}

std::optional<std::string_view> stable_name(const Preset& preset) {
    if (!preset.built_in) return std::nullopt;
    for (const BuiltInName& built_in : kBuiltInNames)
        if (preset.name == built_in.shown.text()) return built_in.stable;
    return std::nullopt;
}

std::optional<std::string> preset_name_problem(std::string_view name) {
    // A name of only spaces and tabs counts as empty.
    if (name.empty() || name.find_first_not_of(" \t") == std::string_view::npos)
        return "a preset needs a name";
    // A "]" would end the section line's name early and a line break would split the line.
    if (name.find_first_of("]\r\n") != std::string_view::npos || name.front() == ' ' ||
        name.back() == ' ')
        return "a preset's name cannot hold ']', a line break or blanks at its ends";
    // Through find_preset this refuses both shown and stable built-in names in any letter case.
    if (find_preset(built_in_presets(), name) != nullptr)
        return "\"" + std::string(name) + "\" is a built-in preset";
    return std::nullopt;
}

void save_preset(const std::filesystem::path& config_file, const Preset& preset) {
    check_name(preset.name);
    // The folder must exist before the file in it can be written.
    create_private_folders(config_file.parent_path());  // a settings folder made on demand
    replace_file_contents(
        config_file,
        ini_set_section(file_text(config_file), section_of(preset.name), entries_of(preset)));
}

void delete_preset(const std::filesystem::path& config_file, std::string_view name) {
    const std::string text = file_text(config_file);
    // Checked before anything is written, so a failed delete leaves the file untouched.
    check_saved(text, name);
    replace_file_contents(config_file, ini_set_section(text, section_of(name), std::nullopt));
}

void rename_preset(const std::filesystem::path& config_file, std::string_view name,
                   std::string_view new_name) {
    check_name(new_name);
    const std::string text = file_text(config_file);
    check_saved(text, name);
    // A change of letter case only, "trip" to "TRIP", is allowed, since both name one section.
    if (!equal_ignoring_ascii_case(name, new_name) && is_saved(text, new_name))
        throw Error("A preset called \"" + std::string(new_name) + "\" exists already");
    // Removing and then adding moves the preset to the end of the file; its entries are read from
    // the original text, taken before the removal.
    const std::string removed = ini_set_section(text, section_of(name), std::nullopt);
    replace_file_contents(config_file, ini_set_section(removed, section_of(new_name),
                                                       ini_entries(text, section_of(name))));
}

}  // namespace pixmerle
