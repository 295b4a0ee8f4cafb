// The command line of pixmerle-batch:
//   pixmerle-batch (--percent W[:H] | --size WxH | --width N | --height N | --fit WxH |
//                   --fill WxH | --long-edge N | --short-edge N) [--no-enlarge] --output DIR
//                  [--format EXT] [--animation keep|first] [--name PATTERN]
//                  [--if-exists skip|number] [output settings] [--preset NAME] [--jobs N]
//                  [--memory SIZE] [--keep-going] [--quiet] [--dry-run [--json]]
//                  [--no-recursive] [--files-from LIST [-0]] FILE|FOLDER...
//   pixmerle-batch --help | --version | --list-presets
// Values may also follow as --option=value; "--" ends the options. The options are one
// table (batch_arguments.cpp): each entry has its name, its value, its line of --help and
// what it sets, and its value is checked in the command line's own words. Every option
// may be given once. An option that only some formats read (--quality, --png-level, ...)
// is refused when no output of the run is in one of them: check_settings_are_read(), once
// the folders are walked and the list is read.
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
#include "batch/run/image_settings.h"
#include "common/presets.h"

namespace pixmerle::cli {

enum class BatchCommand {
    Run,          // resize FILE...
    Help,         // --help: print the usage and the options
    Version,      // --version: print the program's version
    ListPresets,  // --list-presets: print the presets and their settings
};

struct BatchArguments {
    BatchCommand command = BatchCommand::Run;
    ResizeRule rule;  // its values are positive whole numbers
    std::string output_dir_text;
    ImageSettings image = {};         // --format and the other options that shape each output
    int jobs = 0;                     // 0: one per core
    std::uint64_t memory_budget = 0;  // bytes; 0: the run's default
    bool keep_going = false;
    bool quiet = false;
    bool dry_run = false;  // --dry-run: the plan, nothing written
    bool json = false;     // --json: the plan as one JSON object a line
    bool recursive = true;
    std::optional<std::string> files_from;     // --files-from: a list file, "-" for standard input
    bool nul_separated = false;                // -0: the list's names end in NUL, not a line break
    std::vector<std::filesystem::path> files;  // files and folders, as given
    // The options given that only some output formats read, in --help's order (names from
    // the program's own table).
    std::vector<std::string_view> format_options;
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

// A size with an optional binary suffix K, M, G or T (either case): "512M", "2G",
// "1048576". nullopt for anything else, 0, or more than 64 bits hold.
std::optional<std::uint64_t> parse_memory_size(std::string_view text);

}  // namespace pixmerle::cli
