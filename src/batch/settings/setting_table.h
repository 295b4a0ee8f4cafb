// The program's settings, each declared once: a row names the setting (its command-line
// option without "--", which is also its config.ini key under [cfg] and its key in a
// preset), its kind and values, its default, its line of --help, its window label, whether
// presets hold it and the field it sets. The command line's parser and --help, the
// window's controls, presets, config.ini and the dry run's report all read this table, so
// a new setting is a row here, the code that uses its field and its texts.
//
// A setting's value is held as the option's text: "90" for --quality 90, "" for a flag
// that is on. A row at its default has no value (nullopt), as an option not given.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/user_text.h"
#include "batch/rule/resize_rule.h"
#include "batch/run/image_settings.h"
#include "codecs/format_options.h"

namespace pixmerle {

// Everything the table sets: a run as the user asks for it, but its list of sources.
struct RunSettings {
    ResizeRule rule;  // its values as given; checked by the rule's own checks
    std::string output_dir_text;
    ImageSettings image = {};
    int jobs = 0;                     // 0: one per core
    std::uint64_t memory_budget = 0;  // bytes; 0: the run's default
    bool keep_going = false;          // a failed image does not end the run
    bool recursive = true;            // a folder given is walked into its subfolders
    bool beside = false;              // each output in its source's own folder
};

// A value a row refuses; what() is the whole message in the command line's words:
// "--quality: the quality must be a whole number from 1 to 100, not '0'".
class SettingError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class SettingKind {
    Flag,    // on or off, no value
    Choice,  // one of its choices' names
    Number,  // a whole number from low to high
    Size,    // bytes, with an optional K, M, G or T: "500K", "2G"
    Text,    // free text the row checks
    Rule,    // the size rule: one of the rule rows, with its sides
};

// Where a row is offered besides the command line.
enum class SettingPlace {
    CommandLine,  // only there (the work of one run: --jobs, --memory)
    Window,       // also a control of the window, remembered in config.ini
    Presets,      // also in the window, and presets hold it
};

struct SettingChoice {
    std::string_view name;          // as the option's value: "no-location"
    std::optional<UserText> label;  // as the window's choice shows it; nullopt: none shown
};

struct SettingRow {
    std::string_view name;
    SettingKind kind;
    SettingPlace place;
    std::string_view value_name;  // how --help names the value: "N", "MODE"; "" for a flag
    std::string help;             // --help's text, its lines joined by '\n'
    // The window's label (its caption, or a check box's text): "%1" stands for the formats
    // that read the setting, where `read_by` is set. nullopt: it has no control of its own.
    std::optional<UserText> label;
    // Set for a setting that only some formats read: it is refused when no output of a run
    // is in one of them (the codecs' records say which read it).
    const FormatOption* read_by = nullptr;
    std::span<const SettingChoice> choices = {};  // Choice: the first is the default
    int low = 0, high = 0, standard = 0;          // Number: the range and the default
    // Sets the field from `value` ("" for a flag); throws SettingError.
    std::function<void(const SettingRow& self, RunSettings&, std::string_view value)> apply = {};
    // The field as a value: nullopt at the default.
    std::function<std::optional<std::string>(const RunSettings&)> current = {};

    void set(RunSettings& settings, std::string_view value) const { apply(*this, settings, value); }
    std::string option() const { return "--" + std::string(name); }

    bool is_flag() const { return kind == SettingKind::Flag; }
    bool in_presets() const { return place == SettingPlace::Presets; }
};

// Every row, in the order --help lists them.
std::span<const SettingRow> setting_rows();

// The row called `name` (without "--"), or nullptr.
const SettingRow* find_setting(std::string_view name);

// The value of `row` in `settings` as config.ini and presets keep it: "yes" for a flag that
// is on, else the option's text; nullopt at the default.
std::optional<std::string> stored_value(const SettingRow& row, const RunSettings& settings);

// Applies a stored value: "yes" (or "", as presets of earlier versions hold it) turns a flag
// on, "no" leaves it off; anything else as apply takes it. Throws SettingError.
void apply_stored(const SettingRow& row, RunSettings& settings, std::string_view stored);

// The names of the codecs whose writers read `option`, in the registry's order; and as the
// command line lists them: "JPG, WebP, HEIC or AVIF".
std::vector<std::string_view> formats_reading(const FormatOption& option);
std::string formats_reading_text(const FormatOption& option);

// Completes the settings once every row is applied: the lowest quality to try belongs to a
// size limit. Throws SettingError when settings that go together do not ("--min-quality
// needs --max-size", a name stating a size beside a size limit).
void check_together(const RunSettings& settings);

// A size with an optional binary suffix K, M, G or T (either case), which may be followed by
// B and may follow a fraction: "512M", "2G", "500KB", "0.5M" (rounded down to a byte),
// "1048576". nullopt for anything else, 0, or more than 64 bits hold.
std::optional<std::uint64_t> parse_byte_size(std::string_view text);

}  // namespace pixmerle
