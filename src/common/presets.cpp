#include "common/presets.h"

#include <algorithm>

#include "base/error.h"
#include "base/user_text.h"
#include "common/ini_file.h"
#include "platform/file_contents.h"
#include "platform/user_folders.h"

namespace pixmerle {
namespace {

std::string section_of(std::string_view name) {
    return std::string(kPresetSectionPrefix) + std::string(name);
}

std::string file_text(const std::filesystem::path& config_file) {
    return read_file_contents(config_file).value_or(std::string());
}

IniEntries entries_of(const Preset& preset) {
    IniEntries entries;
    for (const PresetSetting& setting : preset.settings)
        entries.emplace_back(setting.option, setting.value);
    return entries;
}

bool is_saved(std::string_view text, std::string_view name) {
    const std::vector<std::string> sections = ini_sections(text);
    return std::ranges::find(sections, section_of(name)) != sections.end();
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
        {std::string(N_("网页")),
         {{"long-edge", "1920"}, {"quality", "85"}, {"metadata", "no-location"}},
         true},
        {std::string(N_("电子邮件")), {{"long-edge", "1280"}, {"max-size", "500K"}}, true},
        {std::string(N_("缩略图")), {{"fit", "320x320"}}, true},
    };
}

LoadedPresets load_presets(const std::filesystem::path& config_file) {
    LoadedPresets loaded{built_in_presets(), {}};
    std::string text;
    try {
        text = file_text(config_file);
    } catch (const Error& e) {
        loaded.problems.push_back(e.what());
        return loaded;
    }
    for (const std::string& section : ini_sections(text)) {
        if (!section.starts_with(kPresetSectionPrefix)) continue;
        const std::string name = section.substr(kPresetSectionPrefix.size());
        std::optional<std::string> problem = preset_name_problem(name);
        if (!problem && find_preset(loaded.presets, name) != nullptr)
            problem = "a preset of that name comes earlier";
        if (problem) {
            loaded.problems.push_back("Skipped the preset [" + section + "] of " +
                                      config_file.string() + ": " + *problem);
            continue;
        }
        Preset preset{name, {}, false};
        for (auto& [option, value] : ini_entries(text, section))
            preset.settings.push_back({std::move(option), std::move(value)});
        loaded.presets.push_back(std::move(preset));
    }
    return loaded;
}

const Preset* find_preset(const std::vector<Preset>& presets, std::string_view name) {
    const auto found = std::ranges::find(presets, name, &Preset::name);
    return found == presets.end() ? nullptr : &*found;
}

std::optional<std::string> preset_name_problem(std::string_view name) {
    if (name.empty() || name.find_first_not_of(" \t") == std::string_view::npos)
        return "a preset needs a name";
    if (name.find_first_of("]\r\n") != std::string_view::npos || name.front() == ' ' ||
        name.back() == ' ')
        return "a preset's name cannot hold ']', a line break or blanks at its ends";
    if (find_preset(built_in_presets(), name) != nullptr)
        return "\"" + std::string(name) + "\" is a built-in preset";
    return std::nullopt;
}

void save_preset(const std::filesystem::path& config_file, const Preset& preset) {
    check_name(preset.name);
    create_private_folders(config_file.parent_path());  // a settings folder made on demand
    replace_file_contents(
        config_file,
        ini_set_section(file_text(config_file), section_of(preset.name), entries_of(preset)));
}

void delete_preset(const std::filesystem::path& config_file, std::string_view name) {
    const std::string text = file_text(config_file);
    check_saved(text, name);
    replace_file_contents(config_file, ini_set_section(text, section_of(name), std::nullopt));
}

void rename_preset(const std::filesystem::path& config_file, std::string_view name,
                   std::string_view new_name) {
    check_name(new_name);
    const std::string text = file_text(config_file);
    check_saved(text, name);
    if (is_saved(text, new_name))
        throw Error("A preset called \"" + std::string(new_name) + "\" exists already");
    const std::string removed = ini_set_section(text, section_of(name), std::nullopt);
    replace_file_contents(config_file, ini_set_section(removed, section_of(new_name),
                                                       ini_entries(text, section_of(name))));
}

}  // namespace pixmerle
