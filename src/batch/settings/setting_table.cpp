/*
 * Builds the table of setting rows shared by the command line, presets and the window, together
 * with the helpers that parse, check and print their values. Each row has an apply that parses
 * text into a RunSettings field and throws SettingError with a composed message, and a current
 * that prints the field back, giving nullopt at its default. Builders for each kind of row
 * (rule_row, flag, choice, number_option, row_of) fill in these two callbacks. stored_value and
 * apply_stored turn flags into and out of "yes"/"no", check_together refuses combinations no
 * single row can see, and parse_byte_size reads sizes such as 500K or 0.5M.
 */
#include "batch/settings/setting_table.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

#include "base/file_types.h"
#include "batch/run/output_name.h"
#include "batch/settings/setting_texts.h"
#include "codecs/registry.h"

namespace pixmerle {
namespace {

// The stored forms of a flag: stored_value only ever writes kOn, and apply_stored also accepts
// kOff, which leaves the setting as it is.
constexpr std::string_view kOn = "yes";
constexpr std::string_view kOff = "no";

// `names` joined by ", ", the last by `last_separator`: "JPG, WebP, HEIC or AVIF".
std::string joined(const std::vector<std::string_view>& names, std::string_view last_separator) {
    // Example: {"JPG", "PNG", "GIF"} with " or " gives "JPG, PNG or GIF"; one name stands alone
    // and no names give an empty text.
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The last separator goes before the final name only, because the test is on that index.
        if (i > 0) list += i + 1 == names.size() ? last_separator : ", ";
        list += names[i];
    }
    return list;
}

// Every codec's output extension in the registry's order: "jpg, png, ..., avif or tif".
std::string output_extensions(std::string_view last_separator) {
    std::vector<std::string_view> extensions;
    // The order is the registry's, so the help text and the refusal list the extensions alike.
    for (const Codec* codec : all_codecs()) extensions.push_back(output_extension(codec->format));
    return joined(extensions, last_separator);
}

// The display names of the formats that hold animations: "GIF or WebP".
std::string animation_formats() {
    std::vector<std::string_view> names;
    for (const Codec* codec : all_codecs())
        if (codec->open_animation != nullptr) names.push_back(codec->name);
    return joined(names, " or ");
}

// The display names of the formats whose outputs carry no metadata: "BMP and GIF".
std::string formats_without_metadata() {
    std::vector<std::string_view> names;
    for (const Codec* codec : all_codecs())
        if (!codec->carries_metadata) names.push_back(codec->name);
    return joined(names, " and ");
}

std::optional<int> whole_number(std::string_view text) {
    int value = 0;
    // from_chars accepts a leading minus but no plus sign or spaces, and it reports a number too
    // large for int as an error, so those all end in nullopt here.
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be digits: "12a" and "" are refused, not read as 12 or 0.
    if (text.empty() || status != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// "<option>: <why>, not '<value>'" (setting_texts.h).
SettingError refused(std::string_view option, std::string_view why, std::string_view value) {
    // Every refusal ends with the value as given, in quotes, so the user sees what was read.
    return SettingError(std::string(option) + ": " + std::string(why) +
                        std::string(texts::kNotValue) + std::string(value) + "'");
}

// "<option>: the <what> must be a positive whole number, not '<text>'" unless `text` is one.
void check_positive(std::string_view option, UserText what, std::string_view text) {
    const std::optional<int> value = whole_number(text);
    // Zero and negatives are refused as well as non-numbers; nothing is returned, so a caller that
    // needs the number parses it again.
    if (!value || *value <= 0)
        throw refused(option, std::string(what) + std::string(texts::kMustBePositive), text);
}

// `text` as a whole number in the row's range, or "<option>: the <what> must be ...".
int number_of(const SettingRow& row, UserText what, std::string_view text) {
    const std::optional<int> value = whole_number(text);
    // The range is inclusive at both ends and taken from the row, so a row from with_range or
    // number_option must have low and high set before apply runs.
    if (!value || *value < row.low || *value > row.high)
        throw refused(row.option(),
                      std::string(what) + std::string(texts::kMustBeFrom) +
                          std::to_string(row.low) + std::string(texts::kMustBeTo) +
                          std::to_string(row.high),
                      text);
    return *value;
}

// Splits "a<sep>b"; without the separator, b is `missing`, or the value is an error.
std::pair<std::string_view, std::string_view> split_pair(std::string_view option,
                                                         std::string_view value, char separator,
                                                         std::optional<std::string_view> missing) {
    std::size_t at = value.find(separator);
    // Only for the 'x' separator is an upper-case X accepted; a ':' pair has no such fallback.
    if (at == std::string_view::npos && separator == 'x') at = value.find('X');  // "800X600"
    // The split is at the first separator, so "800x600x2" gives "800" and "600x2", which the
    // positive check then refuses.
    if (at != std::string_view::npos) return {value.substr(0, at), value.substr(at + 1)};
    if (!missing)
        throw SettingError(std::string(option) + std::string(texts::kNeedsPairHead) +
                           std::string(1, separator) + std::string(texts::kNeedsPairTail) +
                           std::string(texts::kNotValue) + std::string(value) + "'");
    return {value, *missing};
}

// The index of `text` among the row's choices; nullopt when it is none of them.
std::optional<int> choice_index(const SettingRow& row, std::string_view text) {
    // The match is exact and case-sensitive against each choice's name, and the index is its
    // position in the row's choices.
    const auto found = std::ranges::find(row.choices, text, &SettingChoice::name);
    if (found == row.choices.end()) return std::nullopt;
    return static_cast<int>(found - row.choices.begin());
}

std::optional<std::string> flag_value(bool on) {
    if (!on) return std::nullopt;
    // On is an empty text rather than nullopt: present, with no value; stored_value turns it into
    // "yes".
    return std::string();
}

// --- The size rule: each rule is a row; a rule applied replaces the rule before it, keeping
// never-enlarge (and, for one side, the other side's text as the window's page holds it).

struct RuleShape {
    // The mode the rule row sets and reports.
    ResizeMode mode;
    // Looked at only for ResizeMode::ByOneSide; the other shapes carry Width as a placeholder.
    ChosenSide side;
    // The character put between width and height when the rule is printed back.
    char separator;  // joins its two values; 0 for a rule of one
};

void set_rule(RunSettings& s, const RuleShape& shape, std::string width, std::string height) {
    ResizeRule& rule = s.rule;
    // Between the width and height rules the unused side keeps the previous rule's text: with
    // width 800 and height text 600 held, --width 1000 keeps 600 as the height text. The old rule
    // is read here before the assignment below replaces it.
    if (shape.mode == ResizeMode::ByOneSide && rule.mode == ResizeMode::ByOneSide)
        (shape.side == ChosenSide::Width ? height : width) =
            shape.side == ChosenSide::Width ? rule.height_text : rule.width_text;
    // Every field is replaced except never-enlarge, which outlives any rule change.
    rule = {shape.mode, std::move(width), std::move(height), shape.side, rule.no_enlarge};
}

std::optional<std::string> rule_value(const RunSettings& s, const RuleShape& shape) {
    const ResizeRule& rule = s.rule;
    // No rule given prints nothing for every rule row.
    if (rule.width_text.empty() && rule.height_text.empty()) return std::nullopt;  // none given
    // Only the row that matches the current mode (and, for one side, the side) prints the rule, so
    // at most one rule row reports a value.
    if (rule.mode != shape.mode || (rule.mode == ResizeMode::ByOneSide && rule.side != shape.side))
        return std::nullopt;
    if (shape.separator != 0) return rule.width_text + shape.separator + rule.height_text;
    // The height rule prints its height text; width and the edge rules keep their number in the
    // width text.
    return rule.side == ChosenSide::Height ? rule.height_text : rule.width_text;
}

template <ResizeMode mode>
void box_rule(const SettingRow& row, RunSettings& s, std::string_view value) {
    const std::string option = row.option();
    // A box rule needs both values: without an x the split throws rather than repeating one side.
    const auto [width, height] = split_pair(option, value, 'x', std::nullopt);
    check_positive(option, texts::kWhatWidth, width);
    check_positive(option, texts::kWhatHeight, height);
    set_rule(s, {mode, ChosenSide::Width, 'x'}, std::string(width), std::string(height));
}

template <ResizeMode mode>
void edge_rule(const SettingRow& row, RunSettings& s, std::string_view value) {
    check_positive(row.option(), texts::kWhatEdge, value);
    // Edge rules keep their one number in the width text with an empty height, which is where
    // rule_value reads it back.
    set_rule(s, {mode, ChosenSide::Width, 0}, std::string(value), "");
}

// One shape per mode, two for ByOneSide; rule_row and set_rule both use these, so printing and
// applying agree on the separator.
constexpr RuleShape kPercent{ResizeMode::Percent, ChosenSide::Width, ':'};
constexpr RuleShape kPixels{ResizeMode::Pixels, ChosenSide::Width, 'x'};
constexpr RuleShape kWidth{ResizeMode::ByOneSide, ChosenSide::Width, 0};
constexpr RuleShape kHeight{ResizeMode::ByOneSide, ChosenSide::Height, 0};
constexpr RuleShape kFit{ResizeMode::FitBox, ChosenSide::Width, 'x'};
constexpr RuleShape kFill{ResizeMode::FillBox, ChosenSide::Width, 'x'};
constexpr RuleShape kLongEdge{ResizeMode::LongEdge, ChosenSide::Width, 0};
constexpr RuleShape kShortEdge{ResizeMode::ShortEdge, ChosenSide::Width, 0};

// --- Choices, each with the window's text for it.

constexpr SettingChoice kMetadataChoices[] = {
    {"none", N_("全部移除")},
    {"keep", N_("全部保留")},
    {"no-location", N_("保留，去除位置与个人信息")},
};
// Index-aligned with kMetadataChoices: choice() indexes both arrays by the same position.
constexpr MetadataChoice kMetadataValues[] = {MetadataChoice::Remove, MetadataChoice::Keep,
                                              MetadataChoice::KeepWithoutLocation};
constexpr SettingChoice kColourChoices[] = {
    {"srgb", N_("转换为 sRGB")},
    {"keep", N_("保留原图颜色（嵌入色彩配置文件）")},
};
// The window shows it as a check box of its own (保留动画).
constexpr SettingChoice kAnimationChoices[] = {{"first", std::nullopt}, {"keep", std::nullopt}};
constexpr SettingChoice kIfExistsChoices[] = {
    {"skip", N_("跳过")},
    {"number", N_("添加编号，如 IMG_0001 (2).jpg")},
};
constexpr SettingChoice kSubsamplingChoices[] = {
    {"420", N_("4:2:0（照片）")},
    {"444", N_("4:4:4（截图、彩色文字）")},
};
// Clockwise, as the window's choices say.
constexpr SettingChoice kRotateChoices[] = {
    {"0", N_("不旋转")},
    {"90", N_("顺时针 90°")},
    {"180", N_("180°")},
    {"270", N_("逆时针 90°")},
};
// Index-aligned with kRotateChoices: "90" is RotateRight and "270" is RotateLeft.
constexpr Orientation kRotateValues[] = {Orientation::Upright, Orientation::RotateRight,
                                         Orientation::Rotate180, Orientation::RotateLeft};
constexpr SettingChoice kFlipChoices[] = {
    {"none", N_("不翻转")},
    {"horizontal", N_("水平翻转（左右）")},
    {"vertical", N_("垂直翻转（上下）")},
};
// Index-aligned with kFlipChoices: "horizontal" is MirrorX and "vertical" is MirrorY.
constexpr Orientation kFlipValues[] = {Orientation::Upright, Orientation::MirrorX,
                                       Orientation::MirrorY};
constexpr SettingChoice kTiffCompressionChoices[] = {
    {"lzw", N_("LZW")},
    {"deflate", N_("Deflate")},
    {"none", N_("不压缩")},
};

// The choice names of a format option must be the codecs' own, in their order.
template <std::size_t N>
constexpr bool same_names(const SettingChoice (&choices)[N], const FormatOption& option) {
    // Compared by count and then name by name in order, so a value array indexed by these choices
    // lines up with the codec's own list.
    if (option.choices.size() != N) return false;
    for (std::size_t i = 0; i < N; ++i)
        if (choices[i].name != option.choices[i].name) return false;
    return true;
}
// Checked at compile time, so a renamed or reordered codec choice stops the build.
static_assert(same_names(kSubsamplingChoices, kSubsamplingOption));
static_assert(same_names(kTiffCompressionChoices, kTiffCompressionOption));

// A row whose value is a number of a format option, its range and default from the codecs.
// `field` reaches the setting in a RunSettings, const or not.
template <class Field>
SettingRow number_option(const FormatOption& option, UserText what, std::string help,
                         UserText label, Field field) {
    // Name, range and default come from the codec's option, so the command line and the codecs
    // share one set of numbers.
    SettingRow row{option.name, SettingKind::Number, SettingPlace::Presets,
                   "N",         std::move(help),     label,
                   &option};
    row.low = option.low;
    row.high = option.high;
    row.standard = option.standard;
    // Both values are captured by copy; field returns a reference into the RunSettings it is
    // given.
    row.apply = [what, field](const SettingRow& self, RunSettings& s, std::string_view value) {
        field(s) = number_of(self, what, value);
    };
    // A value equal to the option's default prints nothing, so the default is never stored.
    row.current = [standard = option.standard, field](const RunSettings& s) {
        const int value = field(s);
        return value == standard ? std::nullopt : std::optional<std::string>(std::to_string(value));
    };
    return row;
}

// A flag row: `field` is on while given.
template <class Field>
SettingRow flag(std::string_view name, SettingPlace place, std::string help,
                std::optional<UserText> label, Field field, const FormatOption* read_by = nullptr) {
    // A flag has no value name, and read_by ties it to the format option whose codecs read it.
    SettingRow row{name, SettingKind::Flag, place, "", std::move(help), label, read_by};
    // Apply can only turn a flag on; a flag stays off by not being applied, and apply_stored
    // returns early on "no".
    row.apply = [field](const SettingRow&, RunSettings& s, std::string_view) { field(s) = true; };
    row.current = [field](const RunSettings& s) { return flag_value(field(s)); };
    return row;
}

// A choice row whose field is one of `values`, in the order of `choices`; `refusal` says
// what the value must be.
template <class Value, std::size_t N, class Field>
SettingRow choice(std::string_view name, std::string_view value_name, std::string help,
                  std::optional<UserText> label, const SettingChoice (&choices)[N],
                  const Value (&values)[N], Field field, std::string (*refusal)(const SettingRow&),
                  const FormatOption* read_by = nullptr) {
    // The row keeps its choices, which choice_index and one_of_names read back.
    SettingRow row{name,
                   SettingKind::Choice,
                   SettingPlace::Presets,
                   value_name,
                   std::move(help),
                   label,
                   read_by,
                   choices};
    // The value and choice arrays are captured by reference; each one passed here is a
    // namespace-scope array that lives for the program's life.
    row.apply = [&values, field, refusal](const SettingRow& self, RunSettings& s,
                                          std::string_view value) {
        const std::optional<int> index = choice_index(self, value);
        // An unknown name throws with the row's own refusal text; the field is not touched.
        if (!index) throw refused(self.option(), refusal(self), value);
        field(s) = values[*index];
    };
    row.current = [&choices, &values, field](const RunSettings& s) -> std::optional<std::string> {
        // The loop starts at 1 because index 0 is each table's default and prints nothing. Every
        // table here puts its default first, and a field value matching no later entry also prints
        // nothing.
        for (std::size_t i = 1; i < N; ++i)
            if (values[i] == field(s)) return std::string(choices[i].name);
        return std::nullopt;
    };
    return row;
}

// "the choice must be one of none, keep, no-location"
std::string one_of_names(const SettingRow& row) {
    // Example: the metadata row gives "none, keep, no-location" after the "one of" head.
    std::string names;
    for (const SettingChoice& c : row.choices)
        names += (names.empty() ? "" : ", ") + std::string(c.name);
    return std::string(texts::kChoiceOneOf) + names;
}

// These refusals ignore the row and give one fixed text each.
std::string sampling_refusal(const SettingRow&) { return std::string(texts::kSamplingRefusal); }
std::string compression_refusal(const SettingRow&) {
    return std::string(texts::kCompressionRefusal);
}
std::string animation_refusal(const SettingRow&) { return std::string(texts::kAnimationRefusal); }
std::string if_exists_refusal(const SettingRow&) { return std::string(texts::kIfExistsRefusal); }

// Index-aligned with their choices: "srgb" and "first" are false, and the "keep" of each is true.
constexpr bool kColourValues[] = {false, true};
constexpr bool kAnimationValues[] = {false, true};
// Index-aligned with kIfExistsChoices: "skip" first, as the default.
constexpr IfExists kIfExistsValues[] = {IfExists::Skip, IfExists::Number};
constexpr ChromaSubsampling kSubsamplingValues[] = {ChromaSubsampling::Half,
                                                    ChromaSubsampling::Full};
constexpr TiffCompression kTiffCompressionValues[] = {
    TiffCompression::Lzw, TiffCompression::Deflate, TiffCompression::None};

SettingRow rule_row(std::string_view name, std::string_view value_name, std::string help,
                    const RuleShape& shape,
                    void (*apply)(const SettingRow&, RunSettings&, std::string_view)) {
    // A rule row has no label of its own and is read by no format option.
    SettingRow row{name,       SettingKind::Rule, SettingPlace::Presets,
                   value_name, std::move(help),   std::nullopt};
    row.apply = apply;
    // The shape is captured by copy, so the row prints the rule in that shape's form.
    row.current = [shape](const RunSettings& s) { return rule_value(s, shape); };
    return row;
}

// `row` with a number's range and default.
SettingRow with_range(SettingRow row, int low, int high, int standard) {
    // Sets what row_of leaves out, for the number row that is not built by number_option.
    row.low = low;
    row.high = high;
    row.standard = standard;
    return row;
}

// A row of its own kind, with its own apply and current.
SettingRow row_of(std::string_view name, SettingKind kind, SettingPlace place,
                  std::string_view value_name, std::string help, std::optional<UserText> label,
                  decltype(SettingRow::apply) apply, decltype(SettingRow::current) current,
                  const FormatOption* read_by = nullptr) {
    // Apply and current are moved in as given, for rows whose parsing fits none of the other
    // builders.
    SettingRow row{name, kind, place, value_name, std::move(help), label, read_by};
    row.apply = std::move(apply);
    row.current = std::move(current);
    return row;
}

// An empty text means the default and prints nothing.
std::optional<std::string> text_unless_empty(const std::string& text) {
    if (text.empty()) return std::nullopt;
    return text;
}

std::uint64_t byte_size_of(const SettingRow& self, UserText refusal, std::string_view value) {
    // parse_byte_size refuses zero, so no row built with this ever stores a size of 0.
    const std::optional<std::uint64_t> size = parse_byte_size(value);
    if (!size) throw refused(self.option(), refusal, value);
    return *size;
}

// Rows stay in this order in the table, and a name search finds the first row of that name.
std::vector<SettingRow> make_rows() {
    return {
        rule_row("percent", "W[:H]",
                 "new width and height in percent of the source\n(W:W when H is left out)",
                 kPercent,
                 [](const SettingRow& self, RunSettings& s, std::string_view value) {
                     const std::string option = self.option();
                     // The whole value stands in for a missing height, so "50" means 50:50.
                     const auto [width, height] = split_pair(option, value, ':', value);
                     check_positive(option, texts::kWhatWidthPercent, width);
                     check_positive(option, texts::kWhatHeightPercent, height);
                     set_rule(s, kPercent, std::string(width), std::string(height));
                 }),
        rule_row("size", "WxH", "new width and height in pixels", kPixels,
                 box_rule<ResizeMode::Pixels>),
        rule_row("width", "N", "new width in pixels; the height keeps the aspect ratio", kWidth,
                 [](const SettingRow& self, RunSettings& s, std::string_view v) {
                     check_positive(self.option(), texts::kWhatWidth, v);
                     // The height text is empty here, and set_rule fills it from the rule before
                     // when that was a height rule.
                     set_rule(s, kWidth, std::string(v), "");
                 }),
        rule_row("height", "N", "new height in pixels; the width keeps the aspect ratio", kHeight,
                 [](const SettingRow& self, RunSettings& s, std::string_view v) {
                     check_positive(self.option(), texts::kWhatHeight, v);
                     // The width text is empty here, and set_rule fills it from the rule before
                     // when that was a width rule.
                     set_rule(s, kHeight, "", std::string(v));
                 }),
        rule_row("fit", "WxH",
                 "the whole image as large as fits in W x H pixels, aspect\n"
                 "ratio kept: --fit 1920x1080 makes 4000x3000 1440x1080",
                 kFit, box_rule<ResizeMode::FitBox>),
        rule_row("fill", "WxH",
                 "exactly W x H pixels: the image covers the box, aspect\n"
                 "ratio kept, and what sticks out is cut off evenly on both\n"
                 "sides: --fill 1080x1080 makes any photo a centred square",
                 kFill, box_rule<ResizeMode::FillBox>),
        rule_row("long-edge", "N",
                 "the longer side becomes N pixels, the other follows:\n"
                 "--long-edge 1920 makes 4000x3000 1920x1440, 3000x4000 1440x1920",
                 kLongEdge, edge_rule<ResizeMode::LongEdge>),
        rule_row("short-edge", "N",
                 "the shorter side becomes N pixels, the other follows:\n"
                 "--short-edge 1080 makes 4000x3000 1440x1080",
                 kShortEdge, edge_rule<ResizeMode::ShortEdge>),
        flag(
            "no-enlarge", SettingPlace::Presets,
            "with any rule, an image it would make larger on either side\n"
            "keeps its own size (--fill cuts it to the box without scaling)",
            N_("不放大小图"), [](auto& s) -> auto& { return s.rule.no_enlarge; }),
        choice(
            "rotate", "90|180|270",
            "turn every image clockwise by this many degrees, after\n"
            "the turn its EXIF orientation asks for; the size rule\n"
            "applies to the turned image (default: 0)",
            N_("旋转"), kRotateChoices, kRotateValues,
            [](auto& s) -> auto& { return s.image.rotation; }, one_of_names),
        choice(
            "flip", "horizontal|vertical",
            "mirror every image left to right (horizontal) or top to\n"
            "bottom (vertical), after --rotate (default: none)",
            N_("翻转"), kFlipChoices, kFlipValues, [](auto& s) -> auto& { return s.image.flip; },
            one_of_names),
        row_of(
            "output", SettingKind::Text, SettingPlace::CommandLine, "DIR",
            "folder for the resized files, created when missing;\n"
            "a name already there is skipped, never replaced",
            std::nullopt,
            [](const SettingRow& self, RunSettings& s, std::string_view value) {
                // A value that is empty or only spaces is refused.
                if (value.find_first_not_of(' ') == std::string_view::npos)
                    throw SettingError(self.option() + ": " + std::string(texts::kFolderNameEmpty));
                // Any other text is kept exactly as given, spaces included.
                s.output_dir_text = std::string(value);
            },
            [](const RunSettings& s) { return text_unless_empty(s.output_dir_text); }),
        flag(
            "beside", SettingPlace::Presets,
            "write each output into its source's own folder, in place of\n"
            "--output (the --name pattern must differ from {name})",
            N_("保存到原图片所在的文件夹"), [](auto& s) -> auto& { return s.beside; }),
        row_of(
            "format", SettingKind::Choice, SettingPlace::Presets, "EXT",
            "write every image as " + output_extensions(" or ") +
                "; the output name takes that extension (default: the source's format)",
            N_("输出格式"),
            [](const SettingRow& self, RunSettings& s, std::string_view value) {
                // An extension the registry does not know throws with every output extension
                // joined by ", ".
                s.image.output_format = format_for_extension(value);
                if (!s.image.output_format)
                    throw refused(self.option(),
                                  std::string(texts::kFormatOneOf) + output_extensions(", "),
                                  value);
            },
            [](const RunSettings& s) -> std::optional<std::string> {
                // The format prints back as its output extension, the same text apply takes.
                if (!s.image.output_format) return std::nullopt;
                return std::string(output_extension(*s.image.output_format));
            }),
        number_option(
            kQualityOption, texts::kWhatQuality,
            "quality of the " + formats_reading_text(kQualityOption) +
                " outputs, 1 to 100 (default: 90)",
            N_("%1 质量"), [](auto& s) -> auto& { return s.image.encode.quality; }),
        choice(
            "subsampling", "420|444",
            "colour sampling of the " + formats_reading_text(kSubsamplingOption) +
                " outputs: 420 (half, the default) or 444 (every pixel, for screenshots and "
                "coloured text)",
            N_("%1 色度采样"), kSubsamplingChoices, kSubsamplingValues,
            [](auto& s) -> auto& { return s.image.encode.subsampling; }, sampling_refusal,
            &kSubsamplingOption),
        flag(
            "progressive", SettingPlace::Presets,
            "progressive " + formats_reading_text(kProgressiveOption) +
                " outputs (default: baseline)",
            N_("渐进式 %1"), [](auto& s) -> auto& { return s.image.encode.progressive; },
            &kProgressiveOption),
        row_of(
            "lossless", SettingKind::Flag, SettingPlace::Presets, "",
            "lossless " + formats_reading_text(kLosslessOption) +
                " outputs (default: lossless only from a lossless source)",
            N_("%1 无损压缩"),
            [](const SettingRow&, RunSettings& s, std::string_view) {
                s.image.encode.lossless = true;
            },
            [](const RunSettings& s) { return flag_value(s.image.encode.lossless == true); },
            &kLosslessOption),
        number_option(
            kPngLevelOption, texts::kWhatLevel,
            "compression level of the " + formats_reading_text(kPngLevelOption) +
                " outputs, 0 (none) to 9 (the smallest, the default)",
            N_("%1 压缩级别"), [](auto& s) -> auto& { return s.image.encode.png_level; }),
        choice(
            "tiff-compression", "lzw|deflate|none",
            "compression of the " + formats_reading_text(kTiffCompressionOption) +
                " outputs (default: lzw)",
            N_("%1 压缩"), kTiffCompressionChoices, kTiffCompressionValues,
            [](auto& s) -> auto& { return s.image.encode.tiff_compression; }, compression_refusal,
            &kTiffCompressionOption),
        flag(
            "keep-transparency", SettingPlace::Presets,
            "keep transparent areas transparent in the " + formats_reading_text(kAlphaOption) +
                " outputs (default: laid over white)",
            N_("保留透明背景"), [](auto& s) -> auto& { return s.image.keep_transparency; },
            &kAlphaOption),
        row_of(
            "max-size", SettingKind::Size, SettingPlace::Presets, "SIZE",
            "at most this size per output, such as 500K or 2M: the highest quality that "
            "fits, then smaller dimensions in steps of 10 %; an image that cannot fit fails "
            "(not with {width} or {height} in --name)",
            N_("每张图片不超过"),
            [](const SettingRow& self, RunSettings& s, std::string_view value) {
                // A minimum quality given before this row is kept; otherwise the default minimum
                // goes with the new limit.
                const std::uint64_t bytes = byte_size_of(self, texts::kMaxSizeRefusal, value);
                const int min_quality = s.image.size_limit ? s.image.size_limit->min_quality
                                                           : SizeLimit::kDefaultMinQuality;
                // The minimum is carried over because both options fill the same SizeLimit, so
                // their order on the command line does not matter.
                s.image.size_limit = SizeLimit{bytes, min_quality};
            },
            [](const RunSettings& s) -> std::optional<std::string> {
                if (!s.image.size_limit || s.image.size_limit->max_bytes == 0) return std::nullopt;
                const std::uint64_t bytes = s.image.size_limit->max_bytes;
                // As a user gives it: in K where it is whole K.
                if (bytes % 1024 == 0) return std::to_string(bytes / 1024) + "K";
                return std::to_string(bytes);
            }),
        with_range(
            row_of(
                "min-quality", SettingKind::Number, SettingPlace::Presets, "N",
                "with --max-size: the lowest quality to try before the dimensions shrink, 1 to "
                "100 (default: 40)",
                N_("为此最低质量"),
                [](const SettingRow& self, RunSettings& s, std::string_view value) {
                    const int quality = number_of(self, texts::kWhatQuality, value);
                    // Held until the limit it belongs to is given (check_together).
                    if (!s.image.size_limit) s.image.size_limit = SizeLimit{};
                    // A limit created this way keeps the default byte count, which check_together
                    // refuses unless --max-size is also given.
                    s.image.size_limit->min_quality = quality;
                },
                [](const RunSettings& s) -> std::optional<std::string> {
                    // Nothing prints unless a minimum other than the default was given.
                    if (!s.image.size_limit ||
                        s.image.size_limit->min_quality == SizeLimit::kDefaultMinQuality)
                        return std::nullopt;
                    return std::to_string(s.image.size_limit->min_quality);
                },
                &kQualityOption),
            kQualityOption.low, kQualityOption.high, SizeLimit::kDefaultMinQuality),
        choice(
            "animation", "MODE",
            "keep: an animated " + animation_formats() +
                " stays animated where the output "
                "format holds animations; first: only its first frame is written "
                "(the default; a line on standard error says so)",
            std::nullopt, kAnimationChoices, kAnimationValues,
            [](auto& s) -> auto& { return s.image.keep_animations; }, animation_refusal),
        choice(
            "metadata", "MODE",
            "the sources' EXIF, XMP, IPTC and comments: none (the\n"
            "default) removes them; keep keeps them, made true of the\n"
            "output (upright, its size, no thumbnail); no-location keeps\n"
            "them without GPS, places, serial numbers, owner and maker\n"
            "notes. " +
                formats_without_metadata() + " outputs carry none",
            N_("元数据"), kMetadataChoices, kMetadataValues,
            [](auto& s) -> auto& { return s.image.metadata; }, one_of_names),
        choice(
            "colour", "MODE",
            "srgb (the default) converts the colours into sRGB; keep\n"
            "keeps the source's colours with its profile embedded\n"
            "(" +
                formats_without_metadata() +
                " outputs are converted); with --metadata keep\n"
                "and --no-enlarge, an image left at its own size in its\n"
                "own format is copied byte for byte (one that may hold\n"
                "alpha only with --keep-transparency)",
            N_("颜色"), kColourChoices, kColourValues,
            [](auto& s) -> auto& { return s.image.keep_colours; }, one_of_names),
        flag(
            "keep-date", SettingPlace::Presets, "give each output its source's modification time",
            N_("保留原文件的修改日期"), [](auto& s) -> auto& { return s.image.keep_file_date; }),
        row_of(
            "name", SettingKind::Text, SettingPlace::Presets, "PATTERN",
            "output names: {name} {ext} {width} {height} {n} {n:4} {rule}\n"
            "{folder} {camera} {date} {time} {date:%Y%m%d};\n"
            "\".{ext}\" is added when missing (default: {name})",
            N_("文件名格式"),
            [](const SettingRow& self, RunSettings& s, std::string_view value) {
                if (const std::optional<PatternProblem> problem = pattern_problem(value))
                    throw refused(self.option(), pattern_problem_text(*problem), value);
                s.image.naming.pattern = std::string(value);
            },
            [](const RunSettings& s) -> std::optional<std::string> {
                if (s.image.naming.pattern == kDefaultNamePattern) return std::nullopt;
                return s.image.naming.pattern;
            }),
        choice(
            "if-exists", "MODE",
            "a name already there: skip the image (default: skip), or\n"
            "number: write \"name (2).ext\", the first free number",
            N_("同名文件"), kIfExistsChoices, kIfExistsValues,
            [](auto& s) -> auto& { return s.image.naming.if_exists; }, if_exists_refusal),
        row_of(
            "jobs", SettingKind::Number, SettingPlace::CommandLine, "N",
            "images processed at the same time (default: one per core)", std::nullopt,
            [](const SettingRow& self, RunSettings& s, std::string_view value) {
                check_positive(self.option(), texts::kWhatJobs, value);
                // The number is parsed again; check_positive has already thrown unless the text is
                // a positive whole number.
                s.jobs = *whole_number(value);
            },
            [](const RunSettings& s) -> std::optional<std::string> {
                // Zero is the default of one job per core.
                if (s.jobs == 0) return std::nullopt;
                return std::to_string(s.jobs);
            }),
        row_of(
            "memory", SettingKind::Size, SettingPlace::CommandLine, "SIZE",
            "memory the images in progress may take together, such\n"
            "as 512M or 2G (default: half of the available memory)",
            std::nullopt,
            [](const SettingRow& self, RunSettings& s, std::string_view value) {
                // A size of 0 cannot come from here, so 0 can stand for the default of half the
                // available memory.
                s.memory_budget = byte_size_of(self, texts::kMemoryRefusal, value);
            },
            [](const RunSettings& s) -> std::optional<std::string> {
                // Printed in plain bytes, not in K.
                if (s.memory_budget == 0) return std::nullopt;
                return std::to_string(s.memory_budget);
            }),
        flag(
            "keep-going", SettingPlace::Window,
            "report an image that fails and go on with the others;\n"
            "the exit status is then 1",
            N_("出错时继续"), [](auto& s) -> auto& { return s.keep_going; }),
        // The window's box says the opposite: 包含子文件夹, ticked by default.
        row_of(
            "no-recursive", SettingKind::Flag, SettingPlace::Window, "",
            "take only the top level of each FOLDER", N_("包含子文件夹"),
            [](const SettingRow&, RunSettings& s, std::string_view) { s.recursive = false; },
            [](const RunSettings& s) { return flag_value(!s.recursive); }),
    };
}

}  // namespace

std::span<const SettingRow> setting_rows() {
    // Built once, on the first call, by C++ static initialization even with concurrent callers;
    // the spans handed out point into it for the rest of the run.
    static const std::vector<SettingRow> rows = make_rows();
    return rows;
}

const SettingRow* find_setting(std::string_view name) {
    const std::span<const SettingRow> rows = setting_rows();
    const auto found = std::ranges::find(rows, name, &SettingRow::name);
    // nullptr for an unknown name, so callers can report it themselves.
    return found == rows.end() ? nullptr : &*found;
}

std::optional<std::string> stored_value(const SettingRow& row, const RunSettings& settings) {
    std::optional<std::string> value = row.current(settings);
    // A flag's empty on-value becomes "yes" when stored; other values are stored as current prints
    // them.
    if (value && row.is_flag()) return std::string(kOn);
    return value;
}

void apply_stored(const SettingRow& row, RunSettings& settings, std::string_view stored) {
    if (row.is_flag()) {
        // "no" leaves the flag untouched rather than turning it off, since a flag's apply can only
        // turn it on.
        if (stored == kOff) return;
        // Only "yes" or nothing is accepted as on; any other text is an error that names the
        // option.
        if (stored != kOn && !stored.empty())
            throw SettingError(row.option() + std::string(texts::kTakesNoValue));
        // The flag's apply receives an empty value, as from the command line.
        stored = {};
    } else if (stored.empty()) {
        // Every non-flag row needs text; an empty stored value is refused here before the row's
        // own parsing runs.
        throw SettingError(row.option() + std::string(texts::kNeedsAValue));
    }
    row.set(settings, stored);
}

// Names in registry order, as listed in the help texts.
std::vector<std::string_view> formats_reading(const FormatOption& option) {
    std::vector<std::string_view> names;
    for (const Codec* codec : all_codecs())
        if (reads(*codec, option)) names.push_back(codec->name);
    return names;
}

std::string formats_reading_text(const FormatOption& option) {
    return joined(formats_reading(option), " or ");
}

// Checks combinations that single rows cannot see, in order, and the first one that fails is the
// one reported.
void check_together(const RunSettings& settings) {
    const std::optional<SizeLimit>& limit = settings.image.size_limit;
    // A limit with no byte count only exists when --min-quality was given without --max-size.
    if (limit && limit->max_bytes == 0)
        throw SettingError("--min-quality" + std::string(texts::kNeeds) + "--max-size");
    // Writing beside the source with a pattern that names the source would give an output its own
    // source's name.
    if (settings.beside && pattern_names_source(settings.image.naming.pattern))
        throw SettingError(
            "--beside: the --name pattern must differ from {name}, or an output would take its "
            "source's name (for one, --name {name}_small)");
    // A name that holds the size is refused when the limit may shrink the image after the name was
    // chosen.
    if (names_a_size_the_limit_may_change(settings.image))
        throw SettingError(std::string(texts::kNameSizeWithLimit));
}

std::optional<std::uint64_t> parse_byte_size(std::string_view text) {
    constexpr std::string_view kSuffixes = "KMGT";
    // Looks at the character from_end places from the end, upper-cased, and gives its place in
    // "KMGT", or npos when there is none or the text is too short.
    const auto suffix_at = [&](std::size_t from_end) {
        if (text.size() < from_end) return std::string_view::npos;
        const char c = text[text.size() - from_end];
        return kSuffixes.find(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    };
    // "500KB", as sizes are often written, is "500K".
    if ((text.ends_with('B') || text.ends_with('b')) && suffix_at(2) != std::string_view::npos)
        text.remove_suffix(1);
    int shift = 0;
    if (const std::size_t at = suffix_at(1); at != std::string_view::npos) {
        // K shifts by 10, M by 20, G by 30 and T by 40 bits.
        shift = 10 * static_cast<int>(at + 1);
        text.remove_suffix(1);
    }
    // "0.5M": a fraction of the unit (at most 6 digits), rounded down to a whole byte.
    const std::size_t point = text.find('.');
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (point != std::string_view::npos) {
        // A fraction needs a unit and one to six digits: "1.5" and "1.K" are refused.
        if (shift == 0 || fraction.empty() || fraction.size() > 6) return std::nullopt;
        // The whole part is what comes before the point and may be "0", as in "0.5M".
        text = text.substr(0, point);
    }
    const auto number = [](std::string_view digits) -> std::optional<std::uint64_t> {
        std::uint64_t value = 0;
        const auto [end, status] =
            std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (digits.empty() || status != std::errc{} || end != digits.data() + digits.size())
            return std::nullopt;
        return value;
    };
    const std::optional<std::uint64_t> whole = number(text);
    // A whole part too large to survive the shift is refused rather than wrapped: with T, anything
    // above 2^24-1.
    if (!whole || *whole > (std::numeric_limits<std::uint64_t>::max() >> shift))
        return std::nullopt;
    // Example: "500K" is 500 << 10 = 512000.
    std::uint64_t bytes = *whole << shift;
    if (!fraction.empty()) {
        const std::optional<std::uint64_t> part = number(fraction);
        if (!part) return std::nullopt;
        std::uint64_t scale = 1;
        for (std::size_t i = 0; i < fraction.size(); ++i) scale *= 10;
        // Example: "0.5M" gives 5 << 20 = 5242880, divided by 10 = 524288, rounded down.
        const std::uint64_t extra = (*part << shift) / scale;  // below 2^60: no overflow
        // Adding the fraction may still pass the top, so that sum is checked too.
        if (bytes > std::numeric_limits<std::uint64_t>::max() - extra) return std::nullopt;
        bytes += extra;
    }
    // Zero is refused in every form, including a fraction that rounds down to nothing, such as
    // "0.000001K".
    if (bytes == 0) return std::nullopt;
    return bytes;
}

}  // namespace pixmerle
