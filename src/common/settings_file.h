// The program folder and the remembered output folder, fixed once at start-up before the
// main window exists. The window receives this object and reads both values from it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pixmerle {

// The settings file's name, its folder under the user's config home (used when the
// program folder cannot be written, as for an installed program), and its one entry.
inline constexpr const char* kConfigFileName = "config.ini";
inline constexpr const char* kUserConfigFolder = "pixmerle";
inline constexpr const char* kConfigSection = "cfg";
inline constexpr const char* kOutputDirKey = "outputdir";

class TDM {
  public:
    // Folder of the executable, ending in exactly one "/" (the root folder gives "/").
    // Files kept beside the program are named by appending a bare name to it.
    std::string AppPath;
    // cfg/outputdir of the settings file exactly as stored (not trimmed); empty when the
    // file, the section or the key is missing or the file cannot be read.
    std::string OutputDir;
    // Why the settings file exists but could not be read (not a regular file, too large,
    // unreadable), or nullopt. The values above are then empty, and every later write of
    // a setting fails, so the file is never replaced by one that lost its contents.
    std::optional<std::string> SettingsProblem;

    // Fixes AppPath from the running executable, chooses the settings file and reads
    // OutputDir and SettingsProblem. Throws Error only when the executable's own path
    // cannot be found.
    void DataModuleCreate();
    // The same for a program file at `executable` (which need not exist).
    void DataModuleCreate(const std::filesystem::path& executable);

    // The settings file, chosen once by DataModuleCreate: AppPath + "config.ini" when this
    // process may create files in AppPath; otherwise
    // "<user config home>/pixmerle/config.ini" (platform/user_folders.h), with the same
    // section, key and rules. With no home to be found it stays beside the program.
    const std::filesystem::path& config_file() const { return config_file_; }

    // Stores `chosen_folder` trimmed of leading and trailing blanks as cfg/outputdir,
    // keeping every other line of the file, and returns the trimmed text. OutputDir is not
    // changed. A settings folder under the user's config home is created (0700) when
    // missing. Throws Error with a message for the user when the file cannot be written
    // (the file then keeps its old contents) or the folder name holds a line break.
    std::string write_output_dir(std::string_view chosen_folder) const;

    // The window's other remembered choices, one cfg/`key` each (a key of its own per
    // setting, never one of the keys above): the value as stored in the settings file
    // now, or nullopt when the file, the section or the key is missing or unreadable.
    std::optional<std::string> setting(std::string_view key) const;
    // Stores `value` as cfg/`key` (see write_output_dir for the rules and errors).
    void write_setting(std::string_view key, std::string_view value) const;
    // Removes cfg/`key`, with the same rules and errors.
    void remove_setting(std::string_view key) const;

  private:
    std::filesystem::path config_file_;
    bool in_user_config_home_ = false;
};

// The folder part of `executable`, ending in exactly one "/".
std::string app_path_of(const std::filesystem::path& executable);

}  // namespace pixmerle
