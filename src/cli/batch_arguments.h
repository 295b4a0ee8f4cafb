// The command line of pixmerle-batch:
//   pixmerle-batch (--percent W[:H] | --size WxH | --width N | --height N | --fit WxH |
//                   --fill WxH | --long-edge N | --short-edge N) [--no-enlarge] --output DIR
//                  [--format EXT] [--animation keep|first] [--name PATTERN]
//                  [--if-exists skip|number] [output settings] [--preset NAME] [--jobs N]
//                  [--memory SIZE] [--keep-going] [--quiet] [--dry-run [--json]]
//                  [--no-recursive] [--files-from LIST [-0]] FILE|FOLDER...
//   pixmerle-batch --help | --version | --list-presets
// Values may also follow as --option=value; "--" ends the options. The settings are the
// program's table (batch/settings/setting_table.h), which names, checks and sets each one
// and gives its line of --help; beside them the command line has only its own few (the
// commands, --preset, the report's and the list's). Every option may be given once. An option that
// only some formats read (--quality, --png-level, ...) is refused when no output of the run is in
// one of them: check_settings_are_read(), once the folders are walked and the list is read.
//
// --preset NAME takes a preset's settings (common/presets.h) as if they were given first,
// through the same table; the options given beside it override them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_types.h"
#include "batch/rule/resize_rule.h"
#include "batch/settings/setting_table.h"
#include "common/presets.h"

namespace pixmerle::cli {

enum class BatchCommand {
    Run,          // resize FILE...
    Help,         // --help: print the usage and the options
    Version,      // --version: print the program's version
    ListPresets,  // --list-presets: print the presets and their settings
};

// The settings of the table (the rule's values are positive whole numbers), and the command
// line's own.
struct BatchArguments : RunSettings {
    BatchCommand command = BatchCommand::Run;
    bool quiet = false;
    bool dry_run = false;                      // --dry-run: the plan, nothing written
    bool json = false;                         // --json: the plan as one JSON object a line
    std::optional<std::string> files_from;     // --files-from: a list file, "-" for standard input
    bool nul_separated = false;                // -0: the list's names end in NUL, not a line break
    std::vector<std::filesystem::path> files;  // files and folders, as given
    // The settings given that only some output formats read, in --help's order.
    std::vector<const SettingRow*> format_options;
};

// Arguments that do not form a command; what() says what is wrong.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// `arguments` excludes the program name; `presets` are those --preset may name. Throws
// UsageError.
BatchArguments parse_batch_arguments(std::span<const std::string_view> arguments,
                                     const std::vector<Preset>& presets = {});

// Throws UsageError ("--quality applies to JPG, ... outputs, and this run writes none") when
// an option of `arguments.format_options` reaches no output: with --format, that format's;
// else those of `sources`, the files the run takes (its folders walked, its list read).
void check_settings_are_read(const BatchArguments& arguments,
                             std::span<const std::filesystem::path> sources);

// One line per preset: its name, "(built in)" for those, and its settings as options.
std::string preset_list_text(const std::vector<Preset>& presets);

// "usage: ..." and one line per option, ending in a line break.
std::string usage_text();

}  // namespace pixmerle::cli
