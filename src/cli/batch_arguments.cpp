#include "cli/batch_arguments.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <optional>
#include <set>

#include "base/file_types.h"
#include "batch/run/output_name.h"
#include "batch/run/output_path.h"
#include "codecs/registry.h"

namespace pixmerle::cli {
namespace {

// Every codec's output extension in the registry's order, joined by ", " and the last by
// `last_separator`: "jpg, png, ..., avif or tif".
std::string output_extensions(std::string_view last_separator) {
    std::string list;
    const std::span<const Codec* const> codecs = all_codecs();
    for (std::size_t i = 0; i < codecs.size(); ++i) {
        if (i > 0) list += i + 1 == codecs.size() ? last_separator : ", ";
        list += output_extension(codecs[i]->format);
    }
    return list;
}

// The display names of the formats whose outputs carry no metadata: "BMP and GIF".
std::string formats_without_metadata() {
    std::vector<std::string_view> names;
    for (const Codec* codec : all_codecs())
        if (!codec->carries_metadata) names.push_back(codec->name);
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) list += i + 1 == names.size() ? " and " : ", ";
        list += names[i];
    }
    return list;
}

// One of `choices` by its name, or "<option>: ... must be one of ..., not '<text>'".
template <class Value, std::size_t N>
Value one_of(std::string_view option, std::string_view text,
             const std::array<std::pair<std::string_view, Value>, N>& choices) {
    for (const auto& [name, value] : choices)
        if (name == text) return value;
    std::string names;
    for (const auto& [name, value] : choices)
        names += (names.empty() ? "" : ", ") + std::string(name);
    throw UsageError(std::string(option) + ": the choice must be one of " + names + ", not '" +
                     std::string(text) + "'");
}

constexpr std::array kMetadataChoices = {
    std::pair{std::string_view("none"), MetadataChoice::Remove},
    std::pair{std::string_view("keep"), MetadataChoice::Keep},
    std::pair{std::string_view("no-location"), MetadataChoice::KeepWithoutLocation},
};
constexpr std::array kColourChoices = {
    std::pair{std::string_view("srgb"), false},
    std::pair{std::string_view("keep"), true},
};

// "<option>: the <what> must be a positive whole number, not '<text>'" unless `text` is one.
int positive_number(std::string_view option, std::string_view what, std::string_view text) {
    int value = 0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || status != std::errc{} || end != text.data() + text.size() || value <= 0) {
        throw UsageError(std::string(option) + ": the " + std::string(what) +
                         " must be a positive whole number, not '" + std::string(text) + "'");
    }
    return value;
}

// `text` as a whole number from `low` to `high`, or "<option>: the <what> must be ...".
int number_in(std::string_view option, std::string_view what, std::string_view text, int low,
              int high) {
    int value = 0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || status != std::errc{} || end != text.data() + text.size() || value < low ||
        value > high) {
        throw UsageError(std::string(option) + ": the " + std::string(what) +
                         " must be a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", not '" + std::string(text) + "'");
    }
    return value;
}

// The names of the codecs whose writers read one of `settings`: "JPG, WebP, HEIC or AVIF".
std::string codecs_reading(unsigned settings) {
    std::vector<std::string_view> names;
    for (const Codec* codec : all_codecs())
        if ((codec->settings & settings) != 0) names.push_back(codec->name);
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) list += i + 1 == names.size() ? " or " : ", ";
        list += names[i];
    }
    return list;
}

// Splits "a<sep>b"; without the separator, b is `missing`, or the value is an error.
std::pair<std::string_view, std::string_view> split_pair(std::string_view option,
                                                         std::string_view value, char separator,
                                                         std::optional<std::string_view> missing) {
    const std::size_t at = value.find(separator);
    if (at != std::string_view::npos) return {value.substr(0, at), value.substr(at + 1)};
    if (!missing) {
        throw UsageError(std::string(option) + " needs two values joined by '" +
                         std::string(1, separator) + "', not '" + std::string(value) + "'");
    }
    return {value, *missing};
}

// The options that choose the rule, in the order the usage lists them.
constexpr std::array<std::string_view, 8> kRuleOptions = {
    "--percent", "--size", "--width", "--height", "--fit", "--fill", "--long-edge", "--short-edge"};

std::string rule_options(std::string_view last_separator);

class Parser {
  public:
    Parser(std::span<const std::string_view> arguments, const std::vector<Preset>& presets)
        : arguments_(arguments), presets_(presets) {}
    BatchArguments parse();

    BatchArguments result;

    void set_rule(ResizeMode mode, std::string_view width, std::string_view height,
                  ChosenSide side) {
        if (rule_given_) throw UsageError("give only one of " + rule_options(" and "));
        rule_given_ = true;
        result.rule = {mode, std::string(width), std::string(height), side, result.rule.no_enlarge};
    }

    std::optional<std::string> preset_name;
    std::optional<std::uint64_t> max_bytes;
    std::optional<int> min_quality;

  private:
    void option(std::string_view argument);
    void apply_preset(const Preset& preset);
    void note_format_options();

    std::span<const std::string_view> arguments_;
    const std::vector<Preset>& presets_;
    std::size_t next_ = 0;
    std::set<std::string_view> given_;
    std::set<std::string_view> switched_off_;  // flags given as "=no"
    bool rule_given_ = false;
};

// The rules of a box, "WxH": its two sides, each checked.
template <ResizeMode mode>
void box_rule(Parser& p, std::string_view option, std::string_view value) {
    const auto [width, height] = split_pair(option, value, 'x', std::nullopt);
    positive_number(option, "width", width);
    positive_number(option, "height", height);
    p.set_rule(mode, width, height, ChosenSide::Width);
}

// The rules of one edge, "N".
template <ResizeMode mode>
void edge_rule(Parser& p, std::string_view option, std::string_view value) {
    positive_number(option, "edge", value);
    p.set_rule(mode, value, "", ChosenSide::Width);
}

// What a preset may hold: the settings of the images, not those of one run's work.
enum class InPresets { No, Yes };

struct Option {
    std::string_view name;
    std::string_view value;  // what the usage calls the value; empty: the option takes none
    std::string help;        // lines joined by '\n'; usage_text() wraps a longer one
    void (*apply)(Parser& parser, std::string_view option, std::string_view value);
    InPresets in_presets = InPresets::No;
    // The writer settings (codec.h) it sets: refused when no output's codec reads one.
    unsigned writer_settings = 0;
};

void take_quality(Parser& p, std::string_view option, std::string_view value) {
    p.result.image.encode.quality = number_in(option, "quality", value, EncodeSettings::kMinQuality,
                                              EncodeSettings::kMaxQuality);
}

// The options, in the order --help lists them.
const auto& options() {
    static const std::array options = {
        Option{"--percent", "W[:H]",
               "new width and height in percent of the source\n(W:W when H is left out)",
               [](Parser& p, std::string_view option, std::string_view value) {
                   const auto [width, height] = split_pair(option, value, ':', value);
                   positive_number(option, "width percentage", width);
                   positive_number(option, "height percentage", height);
                   p.set_rule(ResizeMode::Percent, width, height, ChosenSide::Width);
               },
               InPresets::Yes},
        Option{"--size", "WxH", "new width and height in pixels", box_rule<ResizeMode::Pixels>,
               InPresets::Yes},
        Option{"--width", "N", "new width in pixels; the height keeps the aspect ratio",
               [](Parser& p, std::string_view option, std::string_view value) {
                   positive_number(option, "width", value);
                   p.set_rule(ResizeMode::ByOneSide, value, "", ChosenSide::Width);
               },
               InPresets::Yes},
        Option{"--height", "N", "new height in pixels; the width keeps the aspect ratio",
               [](Parser& p, std::string_view option, std::string_view value) {
                   positive_number(option, "height", value);
                   p.set_rule(ResizeMode::ByOneSide, "", value, ChosenSide::Height);
               },
               InPresets::Yes},
        Option{"--fit", "WxH",
               "the whole image as large as fits in W x H pixels, aspect\n"
               "ratio kept: --fit 1920x1080 makes 4000x3000 1440x1080",
               box_rule<ResizeMode::FitBox>, InPresets::Yes},
        Option{"--fill", "WxH",
               "exactly W x H pixels: the image covers the box, aspect\n"
               "ratio kept, and what sticks out is cut off evenly on both\n"
               "sides: --fill 1080x1080 makes any photo a centred square",
               box_rule<ResizeMode::FillBox>, InPresets::Yes},
        Option{"--long-edge", "N",
               "the longer side becomes N pixels, the other follows:\n"
               "--long-edge 1920 makes 4000x3000 1920x1440, 3000x4000 1440x1920",
               edge_rule<ResizeMode::LongEdge>, InPresets::Yes},
        Option{"--short-edge", "N",
               "the shorter side becomes N pixels, the other follows:\n"
               "--short-edge 1080 makes 4000x3000 1440x1080",
               edge_rule<ResizeMode::ShortEdge>, InPresets::Yes},
        Option{
            "--no-enlarge", "",
            "with any rule, an image it would make larger on either side\n"
            "keeps its own size (--fill cuts it to the box without scaling)",
            [](Parser& p, std::string_view, std::string_view) { p.result.rule.no_enlarge = true; },
            InPresets::Yes},
        Option{"--output", "DIR",
               "folder for the resized files, created when missing;\n"
               "a name already there is skipped, never replaced",
               [](Parser& p, std::string_view option, std::string_view value) {
                   if (value.find_first_not_of(' ') == std::string_view::npos)
                       throw UsageError(std::string(option) +
                                        ": the folder name must not be empty");
                   p.result.output_dir_text = std::string(value);
               }},
        Option{"--format", "EXT",
               "write every image as " + output_extensions(" or ") +
                   "; the output name takes that extension (default: the source's format)",
               [](Parser& p, std::string_view option, std::string_view value) {
                   p.result.image.output_format = format_for_extension(value);
                   if (!p.result.image.output_format) {
                       throw UsageError(std::string(option) + ": the format must be one of " +
                                        output_extensions(", ") + ", not '" + std::string(value) +
                                        "'");
                   }
               },
               InPresets::Yes},
        Option{"--quality", "N",
               "quality of the " + codecs_reading(kQualitySetting) +
                   " outputs, 1 to 100 (default: 90)",
               take_quality, InPresets::Yes, kQualitySetting},
        Option{"--subsampling", "420|444",
               "colour sampling of the " + codecs_reading(kSubsamplingSetting) +
                   " outputs: 420 (half, the default) or 444 (every pixel, for screenshots and "
                   "coloured text)",
               [](Parser& p, std::string_view option, std::string_view value) {
                   if (value != "420" && value != "444")
                       throw UsageError(std::string(option) +
                                        ": the sampling must be 420 or 444, not '" +
                                        std::string(value) + "'");
                   p.result.image.encode.subsampling =
                       value == "444" ? ChromaSubsampling::Full : ChromaSubsampling::Half;
               },
               InPresets::Yes, kSubsamplingSetting},
        Option{
            "--progressive", "",
            "progressive " + codecs_reading(kProgressiveSetting) + " outputs (default: baseline)",
            [](Parser& p, std::string_view, std::string_view) {
                p.result.image.encode.progressive = true;
            },
            InPresets::Yes, kProgressiveSetting},
        Option{"--lossless", "",
               "lossless " + codecs_reading(kLosslessSetting) +
                   " outputs (default: lossless only from a lossless source)",
               [](Parser& p, std::string_view, std::string_view) {
                   p.result.image.encode.lossless = true;
               },
               InPresets::Yes, kLosslessSetting},
        Option{"--png-level", "N",
               "compression level of the " + codecs_reading(kPngLevelSetting) +
                   " outputs, 0 (none) to 9 (the smallest, the default)",
               [](Parser& p, std::string_view option, std::string_view value) {
                   p.result.image.encode.png_level =
                       number_in(option, "level", value, 0, EncodeSettings::kMaxPngLevel);
               },
               InPresets::Yes, kPngLevelSetting},
        Option{"--tiff-compression", "lzw|deflate|none",
               "compression of the " + codecs_reading(kTiffCompressionSetting) +
                   " outputs (default: lzw)",
               [](Parser& p, std::string_view option, std::string_view value) {
                   static constexpr std::pair<std::string_view, TiffCompression> kNames[] = {
                       {"lzw", TiffCompression::Lzw},
                       {"deflate", TiffCompression::Deflate},
                       {"none", TiffCompression::None}};
                   const auto found = std::ranges::find(
                       kNames, value, &std::pair<std::string_view, TiffCompression>::first);
                   if (found == std::end(kNames))
                       throw UsageError(std::string(option) +
                                        ": the compression must be lzw, deflate or none, not '" +
                                        std::string(value) + "'");
                   p.result.image.encode.tiff_compression = found->second;
               },
               InPresets::Yes, kTiffCompressionSetting},
        Option{"--keep-transparency", "",
               "keep transparent areas transparent in the " + codecs_reading(kAlphaSetting) +
                   " outputs (default: laid over white)",
               [](Parser& p, std::string_view, std::string_view) {
                   p.result.image.keep_transparency = true;
               },
               InPresets::Yes, kAlphaSetting},
        Option{"--max-size", "SIZE",
               "at most this size per output, such as 500K or 2M: the highest quality that "
               "fits, then smaller dimensions in steps of 10 %; an image that cannot fit fails "
               "(not with {width} or {height} in --name)",
               [](Parser& p, std::string_view option, std::string_view value) {
                   p.max_bytes = parse_memory_size(value);
                   if (!p.max_bytes)
                       throw UsageError(std::string(option) +
                                        ": the size must be such as 500K or 2M, not '" +
                                        std::string(value) + "'");
               },
               InPresets::Yes},
        Option{"--min-quality", "N",
               "with --max-size: the lowest quality to try before the dimensions shrink, 1 to "
               "100 (default: 40)",
               [](Parser& p, std::string_view option, std::string_view value) {
                   p.min_quality = number_in(option, "quality", value, EncodeSettings::kMinQuality,
                                             EncodeSettings::kMaxQuality);
               },
               InPresets::Yes, kQualitySetting},
        Option{"--preset", "NAME",
               "take the settings of a preset (--list-presets); the options given beside it "
               "override them",
               [](Parser& p, std::string_view, std::string_view value) {
                   p.preset_name = std::string(value);
               }},
        Option{"--animation", "MODE",
               "keep: an animated GIF or WebP stays animated where the output "
               "format holds animations; first: only its first frame is written "
               "(the default; a line on standard error says so)",
               [](Parser& p, std::string_view option, std::string_view value) {
                   if (value != "keep" && value != "first") {
                       throw UsageError(std::string(option) + ": choose keep or first, not '" +
                                        std::string(value) + "'");
                   }
                   p.result.image.keep_animations = value == "keep";
               },
               InPresets::Yes},
        Option{"--metadata", "MODE",
               "the sources' EXIF, XMP, IPTC and comments: none (the\n"
               "default) removes them; keep keeps them, made true of the\n"
               "output (upright, its size, no thumbnail); no-location keeps\n"
               "them without GPS, places, serial numbers, owner and maker\n"
               "notes. " +
                   formats_without_metadata() + " outputs carry none",
               [](Parser& p, std::string_view option, std::string_view value) {
                   p.result.image.metadata = one_of(option, value, kMetadataChoices);
               },
               InPresets::Yes},
        Option{"--colour", "MODE",
               "srgb (the default) converts the colours into sRGB; keep\n"
               "keeps the source's colours with its profile embedded\n"
               "(" +
                   formats_without_metadata() +
                   " outputs are converted); with --metadata keep\n"
                   "and --no-enlarge, an image left at its own size in its\n"
                   "own format is copied byte for byte (one that may hold\n"
                   "alpha only with --keep-transparency)",
               [](Parser& p, std::string_view option, std::string_view value) {
                   p.result.image.keep_colours = one_of(option, value, kColourChoices);
               },
               InPresets::Yes},
        Option{"--keep-date", "", "give each output its source's modification time",
               [](Parser& p, std::string_view, std::string_view) {
                   p.result.image.keep_file_date = true;
               },
               InPresets::Yes},
        Option{"--name", "PATTERN",
               "output names: {name} {ext} {width} {height} {n} {rule};\n"
               "\".{ext}\" is added when missing (default: {name})",
               [](Parser& p, std::string_view option, std::string_view value) {
                   if (const std::optional<PatternProblem> problem = pattern_problem(value)) {
                       throw UsageError(std::string(option) + ": " +
                                        std::string(pattern_problem_text(*problem)) + ", not '" +
                                        std::string(value) + "'");
                   }
                   p.result.image.naming.pattern = std::string(value);
               },
               InPresets::Yes},
        Option{"--if-exists", "MODE",
               "a name already there: skip the image (default: skip), or\n"
               "number: write \"name (2).ext\", the first free number",
               [](Parser& p, std::string_view option, std::string_view value) {
                   if (value == "skip") {
                       p.result.image.naming.if_exists = IfExists::Skip;
                   } else if (value == "number") {
                       p.result.image.naming.if_exists = IfExists::Number;
                   } else {
                       throw UsageError(std::string(option) + ": give skip or number, not '" +
                                        std::string(value) + "'");
                   }
               },
               InPresets::Yes},
        Option{"--jobs", "N", "images processed at the same time (default: one per core)",
               [](Parser& p, std::string_view option, std::string_view value) {
                   p.result.jobs = positive_number(option, "number of jobs", value);
               }},
        Option{"--memory", "SIZE",
               "memory the images in progress may take together, such\n"
               "as 512M or 2G (default: half of the available memory)",
               [](Parser& p, std::string_view option, std::string_view value) {
                   const std::optional<std::uint64_t> size = parse_memory_size(value);
                   if (!size) {
                       throw UsageError(std::string(option) +
                                        ": the memory must be a size such as 512M or 2G, not '" +
                                        std::string(value) + "'");
                   }
                   p.result.memory_budget = *size;
               }},
        Option{"--keep-going", "",
               "report an image that fails and go on with the others;\n"
               "the exit status is then 1",
               [](Parser& p, std::string_view, std::string_view) { p.result.keep_going = true; }},
        Option{"--quiet", "", "no progress line",
               [](Parser& p, std::string_view, std::string_view) { p.result.quiet = true; }},
        Option{"--dry-run", "",
               "read only the headers and print each output's path, size\n"
               "and fate (write, copy, skip, fail), then a summary;\n"
               "nothing is written",
               [](Parser& p, std::string_view, std::string_view) { p.result.dry_run = true; }},
        Option{"--json", "", "with --dry-run: one JSON object a line",
               [](Parser& p, std::string_view, std::string_view) { p.result.json = true; }},
        Option{"--no-recursive", "", "take only the top level of each FOLDER",
               [](Parser& p, std::string_view, std::string_view) { p.result.recursive = false; }},
        Option{"--files-from", "LIST",
               "also every file or folder LIST names, one a line\n(- for standard input)",
               [](Parser& p, std::string_view option, std::string_view value) {
                   if (value.empty()) throw UsageError(std::string(option) + " needs a file name");
                   p.result.files_from = std::string(value);
               }},
        Option{
            "-0", "", "with --files-from: the names end in NUL (find -print0)",
            [](Parser& p, std::string_view, std::string_view) { p.result.nul_separated = true; }},
        Option{"--help", "", "show this text and exit",
               [](Parser& p, std::string_view, std::string_view) {
                   p.result.command = BatchCommand::Help;
               }},
        Option{"--version", "", "show the program's version and exit",
               [](Parser& p, std::string_view, std::string_view) {
                   p.result.command = BatchCommand::Version;
               }},
        Option{"--list-presets", "", "show the presets and their settings and exit",
               [](Parser& p, std::string_view, std::string_view) {
                   p.result.command = BatchCommand::ListPresets;
               }},
    };
    return options;
}

// The options that choose the rule, as the usage lists them, the last joined by
// `last_separator`: "--percent, --size, ... or --short-edge".
std::string rule_options(std::string_view last_separator) {
    std::string list;
    for (std::size_t i = 0; i < kRuleOptions.size(); ++i) {
        if (i > 0) list += i + 1 == kRuleOptions.size() ? last_separator : ", ";
        list += kRuleOptions[i];
    }
    return list;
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
            throw UsageError("--preset: there is no preset called '" + *preset_name +
                             "' (see --list-presets)");
        apply_preset(*preset);
    }
    if (!rule_given_) throw UsageError("choose the new size with " + rule_options(" or "));
    if (!given_.contains("--output")) throw UsageError("--output DIR is required");
    if (result.files.empty() && !result.files_from) throw UsageError("no image files given");
    if (result.json && !result.dry_run) throw UsageError("--json needs --dry-run");
    if (result.nul_separated && !result.files_from) throw UsageError("-0 needs --files-from");
    if (min_quality && !max_bytes) throw UsageError("--min-quality needs --max-size");
    if (max_bytes)
        result.image.size_limit =
            SizeLimit{*max_bytes, min_quality.value_or(SizeLimit::kDefaultMinQuality)};
    if (names_a_size_the_limit_may_change(result.image))
        throw UsageError(
            "--name: {width} and {height} cannot go with --max-size, which may write a smaller "
            "size than the name would say");
    note_format_options();
    return std::move(result);
}

// The preset's settings that the command line does not give itself, as if given.
void Parser::apply_preset(const Preset& preset) {
    const bool rule_given = rule_given_;
    for (const PresetSetting& setting : preset.settings) {
        const std::string name = "--" + setting.option;
        const std::string head = "preset '" + preset.name + "': ";
        const auto entry = std::ranges::find(options(), name, &Option::name);
        if (entry == options().end() || entry->in_presets == InPresets::No)
            throw UsageError(head + "a preset cannot hold " + name);
        const bool sets_rule = std::ranges::find(kRuleOptions, entry->name) != kRuleOptions.end();
        if (given_.contains(entry->name) || (sets_rule && rule_given)) continue;
        if (entry->value.empty() != setting.value.empty())
            throw UsageError(head + name +
                             (entry->value.empty() ? " takes no value" : " needs a value"));
        try {
            entry->apply(*this, entry->name, setting.value);
        } catch (const UsageError& e) {
            throw UsageError(head + e.what());
        }
    }
}

// The options given that only some formats read, for check_settings_are_read().
void Parser::note_format_options() {
    for (const Option& option : options())
        if (option.writer_settings != 0 && given_.contains(option.name) &&
            !switched_off_.contains(option.name))
            result.format_options.push_back(option.name);
}

void Parser::option(std::string_view argument) {
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument == "-h" ? "--help" : argument.substr(0, equals);
    const auto entry = std::ranges::find(options(), name, &Option::name);
    if (entry == options().end()) throw UsageError("unknown option " + std::string(name));
    if (!given_.insert(entry->name).second)
        throw UsageError(std::string(name) + " is given more than once");

    std::optional<std::string_view> value;
    if (equals != std::string_view::npos) value = argument.substr(equals + 1);
    if (entry->value.empty()) {
        // "=no" leaves the flag off, as given: a preset's own is not taken either.
        if (value == "no") {
            switched_off_.insert(entry->name);
            return;
        }
        if (value) throw UsageError(std::string(name) + " takes no value (or =no: off)");
    } else if (!value) {
        if (next_ >= arguments_.size()) throw UsageError(std::string(name) + " needs a value");
        value = arguments_[next_++];
    }
    entry->apply(*this, entry->name, value.value_or(""));
}

}  // namespace

BatchArguments parse_batch_arguments(std::span<const std::string_view> arguments,
                                     const std::vector<Preset>& presets) {
    return Parser(arguments, presets).parse();
}

void check_settings_are_read(const BatchArguments& arguments,
                             std::span<const std::filesystem::path> sources) {
    std::vector<const Option*> unread;
    for (const Option& option : options())
        if (std::ranges::find(arguments.format_options, option.name) !=
            arguments.format_options.end())
            unread.push_back(&option);
    const auto read_by = [&](ImageFormat format) {
        std::erase_if(unread, [&](const Option* option) {
            return (option->writer_settings & codec_for(format).settings) != 0;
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
        throw UsageError(std::string(unread.front()->name) + " applies to " +
                         codecs_reading(unread.front()->writer_settings) +
                         " outputs, and this run writes none");
}

std::string preset_list_text(const std::vector<Preset>& presets) {
    std::string text;
    for (const Preset& preset : presets) {
        text += preset.name;
        if (preset.built_in) text += " (built in)";
        text += ":";
        for (const PresetSetting& setting : preset.settings) {
            text += " --" + setting.option;
            if (!setting.value.empty()) text += " " + setting.value;
        }
        text += "\n";
    }
    return text;
}

std::string usage_text() {
    std::string text =
        "usage: pixmerle-batch (--percent W[:H] | --size WxH | --width N | --height N |\n"
        "                       --fit WxH | --fill WxH | --long-edge N | --short-edge N)\n"
        "                      [--no-enlarge] --output DIR [OPTION...] FILE|FOLDER...\n"
        "Resizes every FILE with a high-quality bicubic redraw and writes it under its\n"
        "own name into DIR, in the format its extension names; the images under each\n"
        "FOLDER keep their place under DIR/<FOLDER's name>.\n"
        "An option without a value given as --OPTION=no stays off, also when a preset\n"
        "holds it (--no-enlarge=no enlarges as the rule says).\n";
    // The help starts in this column, each of its lines, and ends within a terminal's 80.
    constexpr std::size_t kColumn = 20;
    constexpr std::size_t kHelpWidth = 80 - kColumn;
    for (const Option& option : options()) {
        std::string head = "  " + std::string(option.name);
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

std::optional<std::uint64_t> parse_memory_size(std::string_view text) {
    constexpr std::string_view kSuffixes = "KMGT";
    int shift = 0;
    if (!text.empty()) {
        const char last = text.back();
        const std::size_t at = kSuffixes.find(last >= 'a' && last <= 'z' ? last - 'a' + 'A' : last);
        if (at != std::string_view::npos) {
            shift = 10 * static_cast<int>(at + 1);
            text.remove_suffix(1);
        }
    }
    std::uint64_t count = 0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (text.empty() || status != std::errc{} || end != text.data() + text.size() || count == 0 ||
        count > (std::numeric_limits<std::uint64_t>::max() >> shift))
        return std::nullopt;
    return count << shift;
}

}  // namespace pixmerle::cli
