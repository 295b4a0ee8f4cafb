#include "cli/batch_arguments.h"

#include <algorithm>
#include <array>
#include <set>

#include "base/file_types.h"
#include "batch/run/output_path.h"
#include "batch/settings/setting_texts.h"
#include "cli/cli_texts.h"
#include "codecs/registry.h"

namespace pixmerle::cli {
namespace {

class Parser;

// An option of the command line's own, beside the settings: the commands, --preset, the
// report's and the list's.
struct OwnOption {
    std::string_view name;
    std::string_view value;  // what the usage calls the value; empty: the option takes none
    std::string_view help;   // lines joined by '\n'; usage_text() wraps a longer one
    // --help lists it after this option (a setting's or another of these); "" at the end.
    std::string_view listed_after;
    void (*apply)(Parser& parser, std::string_view value);
};

// An option as the parser and --help see it: a setting of the table or one of the own.
struct Option {
    std::string name;  // with its dashes
    std::string_view value;
    std::string_view help;
    const SettingRow* setting = nullptr;
    const OwnOption* own = nullptr;
};

class Parser {
  public:
    Parser(std::span<const std::string_view> arguments, const std::vector<Preset>& presets)
        : arguments_(arguments), presets_(presets) {}
    BatchArguments parse();

    BatchArguments result;
    std::optional<std::string> preset_name;

  private:
    void option(std::string_view argument);
    void set(const SettingRow& setting, std::string_view value);
    void apply_preset(const Preset& preset);
    void note_format_options();

    std::span<const std::string_view> arguments_;
    const std::vector<Preset>& presets_;
    std::size_t next_ = 0;
    std::set<std::string> given_;
    std::set<std::string> switched_off_;  // flags given as "=no"
    bool rule_given_ = false;
};

constexpr std::array kOwnOptions = {
    OwnOption{"--preset", "NAME",
              "take the settings of a preset (--list-presets); the options given beside it "
              "override them",
              "--min-quality",
              [](Parser& p, std::string_view value) { p.preset_name = std::string(value); }},
    OwnOption{"--quiet", "", "no progress line", "--keep-going",
              [](Parser& p, std::string_view) { p.result.quiet = true; }},
    OwnOption{"--dry-run", "",
              "read only the headers and print each output's path, size\n"
              "and fate (write, copy, skip, fail), then a summary;\n"
              "nothing is written",
              "--quiet", [](Parser& p, std::string_view) { p.result.dry_run = true; }},
    OwnOption{"--json", "", "with --dry-run: one JSON object a line", "--dry-run",
              [](Parser& p, std::string_view) { p.result.json = true; }},
    OwnOption{"--files-from", "LIST",
              "also every file or folder LIST names, one a line\n(- for standard input)",
              "--no-recursive",
              [](Parser& p, std::string_view value) {
                  if (value.empty())
                      throw UsageError("--files-from" + std::string(texts::kNeedsFileName));
                  p.result.files_from = std::string(value);
              }},
    OwnOption{"-0", "", "with --files-from: the names end in NUL (find -print0)", "--files-from",
              [](Parser& p, std::string_view) { p.result.nul_separated = true; }},
    OwnOption{"--help", "", "show this text and exit", "",
              [](Parser& p, std::string_view) { p.result.command = BatchCommand::Help; }},
    OwnOption{"--version", "", "show the program's version and exit", "",
              [](Parser& p, std::string_view) { p.result.command = BatchCommand::Version; }},
    OwnOption{"--list-presets", "", "show the presets and their settings and exit", "",
              [](Parser& p, std::string_view) { p.result.command = BatchCommand::ListPresets; }},
};

// The short forms of the common options, each exactly as given (its value the next argument).
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kShortOptions = {{
    {"-o", "--output"},
    {"-j", "--jobs"},
    {"-q", "--quiet"},
    {"-h", "--help"},
    {"-V", "--version"},
}};

// The long name of `argument` when it is a short form; otherwise its name before any "=".
std::string_view option_name(std::string_view argument) {
    for (const auto& [short_name, long_name] : kShortOptions)
        if (argument == short_name) return long_name;
    return argument.substr(0, argument.find('='));
}

// Appends `option`, then the own options --help lists after it.
void append_with_followers(std::vector<Option>& options, Option option) {
    const std::string name = option.name;
    options.push_back(std::move(option));
    for (const OwnOption& own : kOwnOptions)
        if (own.listed_after == name)
            append_with_followers(options,
                                  {std::string(own.name), own.value, own.help, nullptr, &own});
}

// Every option, in the order --help lists them.
const std::vector<Option>& options() {
    static const std::vector<Option> options = [] {
        std::vector<Option> list;
        for (const SettingRow& row : setting_rows())
            append_with_followers(list, {row.option(), row.value_name, row.help, &row, nullptr});
        for (const OwnOption& own : kOwnOptions)
            if (own.listed_after.empty())
                list.push_back({std::string(own.name), own.value, own.help, nullptr, &own});
        return list;
    }();
    return options;
}

const Option* find_option(std::string_view name) {
    const auto found = std::ranges::find(options(), name, &Option::name);
    return found == options().end() ? nullptr : &*found;
}

// `names` joined by ", ", the last by `last_separator`.
template <class Names>
std::string joined(const Names& names, std::string_view last_separator) {
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) list += i + 1 == names.size() ? last_separator : ", ";
        list += names[i];
    }
    return list;
}

// The options that choose the rule, as the usage lists them, the last joined by
// `last_separator`: "--percent, --size, ... or --short-edge".
std::string rule_options(std::string_view last_separator) {
    std::vector<std::string> names;
    for (const SettingRow& row : setting_rows())
        if (row.kind == SettingKind::Rule) names.push_back(row.option());
    return joined(names, last_separator);
}

// "give only one of --percent, ... and --short-edge"
std::string only_one_rule() { return std::string(texts::kOnlyOneOf) + rule_options(texts::kAnd); }

// The edits (inserting, removing or changing a letter) that make `a` into `b`.
std::size_t edit_distance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// "unknown option --sise; did you mean --size?": the options nearest to `name` in edits,
// when one is near enough (an edit for every four letters of the name) to be a slip.
std::string unknown_option(std::string_view name) {
    std::string text = std::string(texts::kUnknownOption) + std::string(name);
    const std::size_t near_enough = std::max<std::size_t>(1, name.size() / 4);
    std::size_t nearest = near_enough + 1;
    std::vector<std::string_view> names;
    for (const Option& option : options()) {
        const std::size_t distance = edit_distance(name, option.name);
        if (distance > nearest) continue;
        if (distance < nearest) names.clear();
        nearest = distance;
        names.push_back(option.name);
    }
    if (!names.empty())
        text += std::string(texts::kDidYouMean) + joined(names, texts::kOr) +
                std::string(texts::kDidYouMeanTail);
    return text;
}

// "<option> needs <other>"
std::string needs(std::string_view option, std::string_view other) {
    return std::string(option) + std::string(pixmerle::texts::kNeeds) + std::string(other);
}

// The lines of `help` within `width` columns: each of its lines, broken at blanks where
// it is longer.
std::vector<std::string> wrapped(std::string_view help, std::size_t width) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start <= help.size();) {
        const std::size_t end = std::min(help.find('\n', start), help.size());
        std::string line;
        for (std::size_t word = start; word < end;) {
            const std::size_t blank = std::min(help.find(' ', word), end);
            const std::string_view text = help.substr(word, blank - word);
            if (!line.empty() && line.size() + 1 + text.size() > width) {
                lines.push_back(std::move(line));
                line.clear();
            }
            if (!line.empty()) line += ' ';
            line += text;
            word = blank + 1;
        }
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

BatchArguments Parser::parse() {
    bool options_ended = false;
    while (next_ < arguments_.size()) {
        const std::string_view argument = arguments_[next_++];
        if (options_ended || !argument.starts_with("-") || argument == "-") {
            result.files.emplace_back(std::string(argument));
        } else if (argument == "--") {
            options_ended = true;
        } else {
            option(argument);
            if (result.command != BatchCommand::Run) return std::move(result);
        }
    }
    if (preset_name) {
        const Preset* preset = find_preset(presets_, *preset_name);
        if (preset == nullptr)
            throw UsageError(std::string(texts::kNoPresetHead) + *preset_name +
                             std::string(texts::kNoPresetTail));
        apply_preset(*preset);
    }
    if (!rule_given_) {
        // A conversion alone keeps every image's own size.
        if (!result.image.output_format)
            throw UsageError(std::string(texts::kChooseSize) + rule_options(texts::kOr));
        find_setting("percent")->set(result, "100");
    }
    if (result.beside && given_.contains("--output"))
        throw UsageError("--beside writes each output beside its source: --output cannot go with it");
    if (!result.beside && !given_.contains("--output"))
        throw UsageError(std::string(texts::kOutputRequired));
    if (result.files.empty() && !result.files_from)
        throw UsageError(std::string(texts::kNoImageFiles));
    if (result.json && !result.dry_run) throw UsageError(needs("--json", "--dry-run"));
    if (result.nul_separated && !result.files_from) throw UsageError(needs("-0", "--files-from"));
    try {
        check_together(result);
    } catch (const SettingError& e) {
        throw UsageError(e.what());
    }
    note_format_options();
    return std::move(result);
}

void Parser::set(const SettingRow& setting, std::string_view value) {
    if (setting.kind == SettingKind::Rule) {
        if (rule_given_) throw UsageError(only_one_rule());
        rule_given_ = true;
    }
    try {
        setting.set(result, value);
    } catch (const SettingError& e) {
        throw UsageError(e.what());
    }
}

// The preset's settings that the command line does not give itself, as if given.
void Parser::apply_preset(const Preset& preset) {
    const bool rule_given = rule_given_;
    const std::string head =
        std::string(texts::kPresetHead) + preset.name + std::string(texts::kPresetHeadTail);
    for (const PresetSetting& stored : preset.settings) {
        const SettingRow* setting = find_setting(stored.option);
        if (setting == nullptr || !setting->in_presets())
            throw UsageError(head + std::string(texts::kPresetCannotHold) + stored.option);
        const bool sets_rule = setting->kind == SettingKind::Rule;
        if (given_.contains(setting->option()) || (sets_rule && rule_given)) continue;
        if (sets_rule) {
            if (rule_given_) throw UsageError(head + only_one_rule());
            rule_given_ = true;
        }
        try {
            apply_stored(*setting, result, stored.value);
        } catch (const SettingError& e) {
            throw UsageError(head + e.what());
        }
    }
}

// The settings given that only some formats read, for check_settings_are_read().
void Parser::note_format_options() {
    for (const Option& option : options())
        if (option.setting != nullptr && option.setting->read_by != nullptr &&
            given_.contains(option.name) && !switched_off_.contains(option.name))
            result.format_options.push_back(option.setting);
}

void Parser::option(std::string_view argument) {
    const std::string_view name = option_name(argument);
    const std::size_t equals = argument.find('=');  // a short form is never given with one
    const Option* entry = find_option(name);
    if (entry == nullptr) throw UsageError(unknown_option(name));
    if (!given_.insert(entry->name).second)
        throw UsageError(std::string(name) + std::string(texts::kGivenTwice));

    std::optional<std::string_view> value;
    if (equals != std::string_view::npos) value = argument.substr(equals + 1);
    if (entry->value.empty()) {
        // "=no" leaves the flag off, as given: a preset's own is not taken either.
        if (value == "no") {
            switched_off_.insert(entry->name);
            return;
        }
        if (value)
            throw UsageError(std::string(name) + std::string(pixmerle::texts::kTakesNoValue));
    } else if (!value) {
        if (next_ >= arguments_.size())
            throw UsageError(std::string(name) + std::string(pixmerle::texts::kNeedsAValue));
        value = arguments_[next_++];
    }
    if (entry->setting != nullptr)
        set(*entry->setting, value.value_or(""));
    else
        entry->own->apply(*this, value.value_or(""));
}

}  // namespace

BatchArguments parse_batch_arguments(std::span<const std::string_view> arguments,
                                     const std::vector<Preset>& presets) {
    return Parser(arguments, presets).parse();
}

void check_settings_are_read(const BatchArguments& arguments,
                             std::span<const std::filesystem::path> sources) {
    std::vector<const SettingRow*> unread = arguments.format_options;
    const auto read_by = [&](ImageFormat format) {
        std::erase_if(unread, [&](const SettingRow* setting) {
            return reads(codec_for(format), *setting->read_by);
        });
    };
    // --format is every output's, whatever the sources; else each source's output format
    // until every option has met one that reads it: a long list usually settles at once.
    if (arguments.image.output_format) read_by(*arguments.image.output_format);
    for (auto file = sources.begin(); !unread.empty() && file != sources.end(); ++file)
        if (const std::optional<ImageFormat> format =
                output_format_for(*file, arguments.image.output_format))
            read_by(*format);
    if (!unread.empty())
        throw UsageError(unread.front()->option() + std::string(texts::kAppliesTo) +
                         joined(formats_reading(*unread.front()->read_by), texts::kOr) +
                         std::string(texts::kAppliesToTail));
}

std::string preset_list_text(const std::vector<Preset>& presets) {
    std::string text;
    for (const Preset& preset : presets) {
        text += preset.name;
        if (const std::optional<std::string_view> stable = stable_name(preset))
            text += std::string(texts::kBuiltInHead) + std::string(*stable) +
                    std::string(texts::kBuiltInTail);
        text += ":";
        for (const PresetSetting& setting : preset.settings) {
            // A flag that is on shows by its name alone, whichever way the preset stores it.
            const SettingRow* row = find_setting(setting.option);
            text += " --" + setting.option;
            if (row != nullptr && row->is_flag()) {
                if (setting.value != "yes" && !setting.value.empty()) text += "=" + setting.value;
            } else if (!setting.value.empty())
                text += " " + setting.value;
        }
        text += "\n";
    }
    return text;
}

std::string usage_text() {
    std::string text =
        "usage: pixmerle-batch (--percent W[:H] | --size WxH | --width N | --height N |\n"
        "                       --fit WxH | --fill WxH | --long-edge N | --short-edge N)\n"
        "                      [--no-enlarge] (--output DIR | --beside) [OPTION...]\n"
        "                      FILE|FOLDER...\n"
        "Resizes every FILE with a high-quality bicubic redraw and writes it under its\n"
        "own name into DIR, in the format its extension names; the images under each\n"
        "FOLDER keep their place under DIR/<FOLDER's name>.\n"
        "An option without a value given as --OPTION=no stays off, also when a preset\n"
        "holds it (--no-enlarge=no enlarges as the rule says). --format without a size\n"
        "option converts every image at its own size.\n";
    std::string short_forms = "Short forms:";
    for (const auto& [short_name, long_name] : kShortOptions) {
        const std::string_view value = find_option(long_name)->value;
        short_forms += " " + std::string(short_name) + (value.empty() ? "" : " ") +
                       std::string(value) + " (" + std::string(long_name) + ")" +
                       (short_name == kShortOptions.back().first ? "." : ",");
    }
    for (const std::string& line : wrapped(short_forms, 80)) text += line + "\n";
    // The help starts in this column, each of its lines, and ends within a terminal's 80.
    constexpr std::size_t kColumn = 20;
    constexpr std::size_t kHelpWidth = 80 - kColumn;
    for (const Option& option : options()) {
        std::string head = "  " + option.name;
        if (!option.value.empty()) head += " " + std::string(option.value);
        // A name and value too long for the column have the help start on the next line.
        if (head.size() + 2 > kColumn) {
            text += head + "\n";
            head.clear();
        }
        head.resize(kColumn, ' ');
        for (const std::string& line : wrapped(option.help, kHelpWidth)) {
            text += head + line + "\n";
            head = std::string(kColumn, ' ');
        }
    }
    return text;
}

}  // namespace pixmerle::cli
