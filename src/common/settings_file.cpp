/*
 * Locates config.ini and reads and writes its [cfg] keys for TDM. DataModuleCreate picks the file
 * beside the program, or in the user's config home when the program's folder cannot take new
 * files, and caches OutputDir and any read problem; the setting methods then read or rewrite the
 * file at config_file_ on each call. DataModuleCreate has to run before the others, since it sets
 * config_file_.
 */
#include "common/settings_file.h"

#include "base/error.h"
#include "common/ini_file.h"
#include "common/text_trim.h"
#include "platform/executable_path.h"
#include "platform/file_contents.h"
#include "platform/folder_access.h"
#include "platform/user_folders.h"

namespace pixmerle {

// "/opt/pix/app" gives "/opt/pix/"; a bare "app" with no separator gives "./".
std::string app_path_of(const std::filesystem::path& executable) {
    const std::string full = executable.string();
    const size_t last_separator = full.rfind('/');
    std::string folder =
        last_separator == std::string::npos ? "./" : full.substr(0, last_separator + 1);
    // "/opt//x" names the folder "/opt/": one separator at the end, whatever the path held.
    while (folder.size() > 1 && folder[folder.size() - 2] == '/') folder.pop_back();
    return folder;
}

void TDM::DataModuleCreate() { DataModuleCreate(executable_path()); }

void TDM::DataModuleCreate(const std::filesystem::path& executable) {
    AppPath = app_path_of(executable);
    config_file_ = AppPath + kConfigFileName;
    in_user_config_home_ = false;
    // When no user config home is known, the program's folder stays the choice.
    if (!can_create_files_in(AppPath)) {
        if (const auto config_home = user_config_home()) {
            config_file_ = *config_home / kUserConfigFolder / kConfigFileName;
            in_user_config_home_ = true;
        }
    }
    OutputDir.clear();
    SettingsProblem.reset();
    std::optional<std::string> contents;
    try {
        contents = read_file_contents(config_file_);
    } catch (const Error& error) {
        SettingsProblem = error.what();
    }
    // A missing file leaves OutputDir empty and SettingsProblem unset; a read error leaves
    // OutputDir empty with the reason kept.
    if (!contents) return;
    OutputDir = ini_lookup(*contents, kConfigSection, kOutputDirKey).value_or("");
}

std::optional<std::string> TDM::setting(std::string_view key) const {
    return read_ini_value(config_file_, kConfigSection, key);
}

void TDM::write_setting(std::string_view key, std::string_view value) const {
    // Only the config-home location may lack its folder; the program's folder exists already.
    if (in_user_config_home_) create_private_folders(config_file_.parent_path());
    write_ini_value(config_file_, kConfigSection, key, value);
}

std::string TDM::write_output_dir(std::string_view chosen_folder) const {
    // The trimmed text is both stored and returned, so the caller shows exactly what will be read
    // back.
    std::string folder = trim_blanks(chosen_folder);
    write_setting(kOutputDirKey, folder);
    return folder;
}

void TDM::remove_setting(std::string_view key) const {
    remove_ini_value(config_file_, kConfigSection, key);
}

}  // namespace pixmerle
