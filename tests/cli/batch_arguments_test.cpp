/*
 * Checks the command line's batch arguments: the usage text against the man page, each option's
 * way into ImageSettings, refusals of bad values and of options no output reads, and presets
 * merged with options. parsed() only parses. checked() then gathers the sources as the program
 * does, walking each given folder and reading any --files-from list, and runs
 * check_settings_are_read on them. usage_error() runs checked() and turns a UsageError into its
 * English message, or returns "no error", so case tables hold both outcomes as text.
 */
#include "cli/batch_arguments.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "cli/source_list.h"
#include "codecs/registry.h"
#include "platform/english_texts.h"
#include "support/scratch_folder.h"

namespace pixmerle {
namespace {

std::string man_page() {
    // PIXMERLE_MAN_PAGE is a path fixed when the tests are built. A file that cannot be opened
    // reads as an empty string, which the man page tests assert against.
    std::ifstream file(PIXMERLE_MAN_PAGE);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(Usage, ListsEveryOptionOnLinesThatFitATerminal) {
    const std::string usage = cli::usage_text();
    // Each option must start an entry, with two spaces before it and a space after, as the help
    // lays its options out.
    for (const char* option :
         {"--percent W[:H]", "--size WxH", "--width N", "--height N", "--fit WxH", "--fill WxH",
          "--long-edge N", "--short-edge N", "--no-enlarge", "--output DIR", "--jobs N",
          "--memory SIZE", "--animation MODE", "--keep-going", "--quiet", "--help", "--version"})
        EXPECT_NE(usage.find("  " + std::string(option) + " "), std::string::npos) << option;
    std::size_t start = 0;
    // Each pass measures one line without its '\n'; text after the last '\n' is not measured.
    for (std::size_t end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 80u) << usage.substr(start, end - start);
}

// The list of formats is built from the codecs and broken to fit the help's column.
TEST(Usage, FormatHelpListsTheCodecsExtensionsInItsColumn) {
    // The whole entry is matched, including its wrapping and the indent of its continuation lines,
    // so the wrap points are tested too.
    EXPECT_NE(
        cli::usage_text().find(
            "\n  --format EXT      write every image as jpg, png, bmp, gif, webp, heic, avif or\n"
            "                    tif; the output name takes that extension (default: the\n"
            "                    source's format)\n"),
        std::string::npos)
        << cli::usage_text();
}

// Every option of --help has its entry in the man page's list of options.
TEST(Usage, EveryOptionIsInTheManPage) {
    const std::string page = man_page();
    ASSERT_FALSE(page.empty());
    const std::string usage = cli::usage_text();
    int options = 0;
    // Each option entry of the help starts with a newline and two spaces. start skips those three
    // characters, and the name runs to the next space, such as "--format".
    for (std::size_t at = usage.find("\n  --"); at != std::string::npos;
         at = usage.find("\n  --", at + 1)) {
        const std::size_t start = at + 3;
        std::string name = usage.substr(start, usage.find(' ', start) - start);
        std::string in_roff;
        // roff writes a dash as "\-", so "--format" is looked for as "\-\-format".
        for (const char c : name) in_roff += c == '-' ? std::string("\\-") : std::string(1, c);
        // An entry: ".TP", then the option in bold (.B, .BI or .BR).
        const bool entry = page.find("\n.TP\n.B " + in_roff) != std::string::npos ||
                           page.find("\n.TP\n.BI " + in_roff) != std::string::npos ||
                           page.find("\n.TP\n.BR " + in_roff) != std::string::npos;
        EXPECT_TRUE(entry) << name;
        ++options;
    }
    // At least one option must have been found, or the loop above would pass with nothing checked.
    EXPECT_GT(options, 0);
}

// The man page's --format entry names the output extension of every codec, in the
// registry's order: '.BR jpg ", " png ", " ... " or " tif', the words outside the quotes.
TEST(Usage, ManPageFormatEntryNamesEveryCodecsExtension) {
    const std::string page = man_page();
    const std::string entry = ".BI \\-\\-format \" EXT\"\nWrite every image in one format:\n.BR ";
    // The list follows ".BR " on the entry's second line and runs to the end of that line.
    const std::size_t at = page.find(entry);
    ASSERT_NE(at, std::string::npos);
    const std::size_t start = at + entry.size();
    std::istringstream line(page.substr(start, page.find('\n', start) - start));
    std::vector<std::string> named;
    bool quoted = false;
    // Splitting on '"' alternates between outside and inside the quotes, starting outside. Words
    // are kept only from outside pieces, so `jpg ", " png ", " tif` gives jpg, png and tif.
    for (std::string piece; std::getline(line, piece, '"'); quoted = !quoted) {
        std::istringstream words(piece);
        for (std::string word; !quoted && words >> word;) named.push_back(word);
    }
    std::vector<std::string> extensions;
    // The page must list the codecs in the registry's order, each by its output extension.
    for (const Codec* codec : all_codecs())
        extensions.emplace_back(output_extension(codec->format));
    EXPECT_EQ(named, extensions);
}

cli::BatchArguments parsed(std::vector<std::string_view> arguments,
                           const std::vector<Preset>& presets = {}) {
    return cli::parse_batch_arguments(arguments, presets);
}

// Parsed, then checked against the files the run takes, as the program does: each folder
// walked, the list read.
cli::BatchArguments checked(std::vector<std::string_view> arguments,
                            const std::vector<Preset>& presets = {}) {
    // Files and folders are added in the order given, each with the run's recursion setting.
    const cli::BatchArguments given = parsed(std::move(arguments), presets);
    cli::SourceList sources;
    for (const std::filesystem::path& source : given.files)
        cli::add_source(sources, source, given.recursive);
    if (given.files_from) {
        // A list that cannot be opened is a test failure, and the check still runs on what was
        // gathered.
        std::FILE* list = std::fopen(given.files_from->c_str(), "rb");
        EXPECT_NE(list, nullptr) << *given.files_from;
        if (list != nullptr) {
            cli::add_listed_sources(sources, list, given.nul_separated, given.recursive);
            std::fclose(list);
        }
    }
    // Throws a UsageError when an option applies to no format the gathered files will be written
    // in.
    cli::check_settings_are_read(given, sources.files);
    return given;
}

// The usage error the arguments make, in English (the Chinese are the same constants).
std::string usage_error(std::vector<std::string_view> arguments,
                        const std::vector<Preset>& presets = {}) {
    const testing::EnglishTexts english;
    try {
        checked(std::move(arguments), presets);
    } catch (const cli::UsageError& e) {
        return e.what();
    }
    // Reached only when the arguments pass, so a case can expect success as this text.
    return "no error";
}

TEST(OutputSettings, EachOptionReachesTheImageSettings) {
    // The defaults are quality 90, Half subsampling, PNG level 9, LZW for TIFF, no transparency
    // kept and no size limit.
    const ImageSettings plain = parsed({"--width", "9", "--output", "o", "a.jpg"}).image;
    EXPECT_EQ(plain.encode.quality, 90);
    EXPECT_EQ(plain.encode.subsampling, ChromaSubsampling::Half);
    EXPECT_FALSE(plain.encode.progressive);
    EXPECT_FALSE(plain.encode.lossless);
    EXPECT_EQ(plain.encode.png_level, 9);
    EXPECT_EQ(plain.encode.tiff_compression, TiffCompression::Lzw);
    EXPECT_FALSE(plain.keep_transparency);
    EXPECT_FALSE(plain.size_limit);

    // Every output option is given at once, with --quality in the "=" form to cover that spelling.
    const ImageSettings chosen = parsed({"--width",
                                         "9",
                                         "--output",
                                         "o",
                                         "--quality=55",
                                         "--subsampling",
                                         "444",
                                         "--progressive",
                                         "--lossless",
                                         "--png-level",
                                         "0",
                                         "--tiff-compression",
                                         "none",
                                         "--keep-transparency",
                                         "--max-size",
                                         "500K",
                                         "--min-quality",
                                         "20",
                                         "a.jpg",
                                         "b.webp",
                                         "c.png",
                                         "d.tif"})
                                     .image;
    EXPECT_EQ(chosen.encode.quality, 55);
    // "444" is Full subsampling.
    EXPECT_EQ(chosen.encode.subsampling, ChromaSubsampling::Full);
    EXPECT_TRUE(chosen.encode.progressive);
    EXPECT_EQ(chosen.encode.lossless, true);
    EXPECT_EQ(chosen.encode.png_level, 0);
    EXPECT_EQ(chosen.encode.tiff_compression, TiffCompression::None);
    EXPECT_TRUE(chosen.keep_transparency);
    ASSERT_TRUE(chosen.size_limit);
    EXPECT_EQ(chosen.size_limit->max_bytes, 500u * 1024);
    EXPECT_EQ(chosen.size_limit->min_quality, 20);
    // --max-size with no --min-quality gives a quality floor of 40.
    EXPECT_EQ(parsed({"--width", "9", "--output", "o", "--max-size", "2M", "a.png"})
                  .image.size_limit->min_quality,
              40);
}

TEST(OutputSettings, BadValuesAndOptionsNoOutputReadsAreRefused) {
    // Folders and lists whose names say nothing of the formats of the files they hold.
    const testing::ScratchFolder scratch;
    // The files hold only text, so nothing about them comes from content: jpegs holds one JPEG
    // name, and pngs holds two PNG names, one in a subfolder.
    for (const char* file : {"jpegs/small.jpg", "pngs/a.png", "pngs/sub/b.png"}) {
        std::filesystem::create_directories((scratch / file).parent_path());
        std::ofstream(scratch / file) << "named only";
    }
    const std::string jpegs = (scratch / "jpegs").string();
    const std::string pngs = (scratch / "pngs").string();
    const std::string jpeg_list = (scratch / "jpeg-list").string();
    const std::string png_list = (scratch / "png-list").string();
    // jpeg-list names the one JPEG file; png-list names the pngs folder, which is walked when the
    // list is read.
    std::ofstream(jpeg_list) << (scratch / "jpegs/small.jpg").string() << "\n";
    std::ofstream(png_list) << pngs << "\n";

    // For example, --files-from jpeg-list beside a.png passes because the listed JPEG reads
    // --quality, and pngs with --format webp passes because WebP reads it.
    const struct {
        std::vector<std::string_view> options;
        std::string_view source;
        const char* error;
    } cases[] = {
        {{"--quality", "0"},
         "a.jpg",
         "--quality: the quality must be a whole number from 1 to 100, not '0'"},
        {{"--quality", "101"},
         "a.jpg",
         "--quality: the quality must be a whole number from 1 to 100, not '101'"},
        {{"--png-level", "10"},
         "a.png",
         "--png-level: the level must be a whole number from 0 to 9, not '10'"},
        {{"--subsampling", "422"},
         "a.jpg",
         "--subsampling: the sampling must be 420 or 444, not '422'"},
        {{"--tiff-compression", "zip"},
         "a.tif",
         "--tiff-compression: the compression must be lzw, deflate or none, not 'zip'"},
        {{"--max-size", "500KiB"},
         "a.jpg",
         "--max-size: the size must be such as 500K or 2M, not '500KiB'"},
        {{"--min-quality", "30"}, "a.jpg", "--min-quality needs --max-size"},
        {{"--max-size", "500K", "--name", "{name}_{height}"},
         "a.jpg",
         "--name: {width} and {height} cannot go with --max-size, which may write a smaller "
         "size than the name would say"},
        {{"--png-level", "3"},
         "a.jpg",
         "--png-level applies to PNG outputs, and this run writes none"},
        {{"--quality", "80"},
         "a.png",
         "--quality applies to JPG, WebP, HEIC or AVIF outputs, and this run writes none"},
        {{"--lossless", "--format", "png"},
         "a.webp",
         "--lossless applies to WebP outputs, and this run writes none"},
        {{"--keep-transparency"},
         "a.jpg",
         "--keep-transparency applies to PNG, GIF, WebP, HEIC, AVIF or TIFF outputs, and this "
         "run writes none"},
        // A folder's and a list's files count, the folder walked and the list read.
        {{"--quality", "50"}, jpegs, "no error"},
        {{"--quality", "50", "--files-from", jpeg_list}, "a.png", "no error"},
        {{"--quality", "50"},
         pngs,
         "--quality applies to JPG, WebP, HEIC or AVIF outputs, and this run writes none"},
        {{"--png-level", "3", "--files-from", png_list}, jpegs, "no error"},
        {{"--png-level", "3", "--files-from", jpeg_list},
         "b.jpg",
         "--png-level applies to PNG outputs, and this run writes none"},
        {{"--quality", "50", "--format", "webp"}, pngs, "no error"},
    };
    // Each case puts the same rule and output options before its own and the source last; c.source
    // names the case in a failure.
    for (const auto& c : cases) {
        std::vector<std::string_view> arguments = {"--width", "9", "--output", "o"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back(c.source);
        EXPECT_EQ(usage_error(arguments), c.error) << c.source;
    }
    // The format chosen is the one that counts, and one output that reads it is enough.
    EXPECT_NO_THROW(
        checked({"--width", "9", "--output", "o", "--format", "png", "--png-level", "1", "a.jpg"}));
    EXPECT_NO_THROW(
        checked({"--width", "9", "--output", "o", "--quality", "70", "a.png", "b.jpg"}));
}

// shop sets a rule, a quality and a flag; bad holds --jobs, which no preset may hold; broken holds
// a quality that is not a number.
const std::vector<Preset> kPresets = {
    {"shop", {{"width", "1600"}, {"quality", "82"}, {"keep-transparency", ""}}, false},
    {"bad", {{"jobs", "3"}}, false},
    {"broken", {{"quality", "high"}}, false},
};

TEST(Presets, SettingsComeFirstAndTheOptionsBesideThemWin) {
    // shop's width alone sets the one-side rule.
    const cli::BatchArguments shop =
        parsed({"--preset", "shop", "--output", "o", "a.png"}, kPresets);
    EXPECT_EQ(shop.rule.mode, ResizeMode::ByOneSide);
    EXPECT_EQ(shop.rule.width_text, "1600");
    EXPECT_EQ(shop.image.encode.quality, 82);
    EXPECT_TRUE(shop.image.keep_transparency);

    // --quality given before the preset still wins over it, --percent replaces its rule, and its
    // flag stays on: options win in any order.
    const cli::BatchArguments overridden = parsed(
        {"--output", "o", "--quality", "60", "--preset=shop", "--percent", "50", "a.png", "b.jpg"},
        kPresets);
    EXPECT_EQ(overridden.rule.mode, ResizeMode::Percent);
    EXPECT_EQ(overridden.image.encode.quality, 60);
    EXPECT_TRUE(overridden.image.keep_transparency);

    // A preset's quality for JPEG never stops a run that writes only PNG.
    EXPECT_NO_THROW(checked({"--preset", "网页", "--width", "9", "--output", "o", "a.png"},
                            built_in_presets()));
}

TEST(Presets, TheBuiltInJobsAndEveryImageSettingInAPreset) {
    // Runs a built-in preset on one JPEG source, with the options in `more` added after it.
    const auto preset = [](const char* name, std::vector<std::string_view> more = {}) {
        std::vector<std::string_view> arguments = {"--preset", name, "--output", "o"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        arguments.push_back("a.jpg");
        return parsed(arguments, built_in_presets());
    };
    // Each built-in preset is checked for its rule, its sizes and its image settings.
    const cli::BatchArguments web = preset("网页");
    EXPECT_EQ(web.rule.mode, ResizeMode::LongEdge);
    EXPECT_EQ(web.rule.width_text, "1920");
    EXPECT_EQ(web.image.encode.quality, 85);
    EXPECT_EQ(web.image.metadata, MetadataChoice::KeepWithoutLocation);
    const cli::BatchArguments mail = preset("电子邮件");
    EXPECT_EQ(mail.rule.mode, ResizeMode::LongEdge);
    EXPECT_EQ(mail.rule.width_text, "1280");
    ASSERT_TRUE(mail.image.size_limit);
    EXPECT_EQ(mail.image.size_limit->max_bytes, 500u * 1024);
    const cli::BatchArguments thumbnails = preset("缩略图");
    EXPECT_EQ(thumbnails.rule.mode, ResizeMode::FitBox);
    EXPECT_EQ(thumbnails.rule.width_text, "320");
    EXPECT_EQ(thumbnails.rule.height_text, "320");
    // Any of the newer rules given beside it replaces the preset's rule.
    EXPECT_EQ(preset("缩略图", {"--short-edge", "100"}).rule.mode, ResizeMode::ShortEdge);
    EXPECT_EQ(preset("网页", {"--fill", "10x20"}).rule.mode, ResizeMode::FillBox);

    // This saved preset holds a value for each image setting, with flags stored the earlier way,
    // as "".
    const std::vector<Preset> saved = {{"square",
                                        {{"fill", "500x500"},
                                         {"no-enlarge", ""},
                                         {"animation", "keep"},
                                         {"name", "{name}_sq"},
                                         {"if-exists", "number"},
                                         {"metadata", "keep"},
                                         {"colour", "keep"},
                                         {"keep-date", ""}},
                                        false}};
    const cli::BatchArguments square =
        parsed({"--preset", "square", "--output", "o", "a.gif"}, saved);
    EXPECT_EQ(square.rule.mode, ResizeMode::FillBox);
    EXPECT_TRUE(square.rule.no_enlarge);
    EXPECT_TRUE(square.image.keep_animations);
    EXPECT_EQ(square.image.naming.pattern, "{name}_sq");
    EXPECT_EQ(square.image.naming.if_exists, IfExists::Number);
    EXPECT_EQ(square.image.metadata, MetadataChoice::Keep);
    EXPECT_TRUE(square.image.keep_colours);
    EXPECT_TRUE(square.image.keep_file_date);
    // An explicit rule keeps the preset's never-enlarge, which is a setting of its own.
    const cli::BatchArguments narrower = parsed(
        {"--width", "100", "--animation", "first", "--preset", "square", "--output", "o", "a.gif"},
        saved);
    EXPECT_EQ(narrower.rule.mode, ResizeMode::ByOneSide);
    EXPECT_TRUE(narrower.rule.no_enlarge);
    // --animation first, though given before the preset, still overrides its keep.
    EXPECT_FALSE(narrower.image.keep_animations);
}

// A flag given as "=no" stays off, so a preset's own is not taken; off is never a setting a
// format must read, and it is still given only once.
TEST(Presets, AFlagGivenAsNoSwitchesThePresetsOff) {
    const std::vector<Preset> saved = {
        {"square", {{"fill", "500x500"}, {"no-enlarge", ""}, {"keep-date", ""}}, false}};
    // "=no" turns both flags off even though the preset sets them, and --width replaces its fill.
    const cli::BatchArguments enlarging =
        parsed({"--width", "100", "--no-enlarge=no", "--keep-date=no", "--preset", "square",
                "--output", "o", "a.jpg"},
               saved);
    EXPECT_EQ(enlarging.rule.mode, ResizeMode::ByOneSide);
    EXPECT_FALSE(enlarging.rule.no_enlarge);
    EXPECT_FALSE(enlarging.image.keep_file_date);
    // Without "=no", the preset's no-enlarge applies.
    EXPECT_TRUE(parsed({"--preset", "square", "--output", "o", "a.jpg"}, saved).rule.no_enlarge);

    const cli::BatchArguments opaque =
        parsed({"--preset", "shop", "--keep-transparency=no", "--output", "o", "a.png"}, kPresets);
    EXPECT_FALSE(opaque.image.keep_transparency);
    // Turning one flag off leaves the preset's other settings in place, such as quality 82.
    EXPECT_EQ(opaque.image.encode.quality, 82);
    // --progressive=no is off, so a PNG-only run does not trip the check that some output reads
    // it.
    EXPECT_NO_THROW(checked({"--width", "9", "--progressive=no", "--output", "o", "a.png"}));
    // A flag counts as given even as "=no", so the two together are a repeat.
    EXPECT_EQ(
        usage_error({"--width", "9", "--no-enlarge", "--no-enlarge=no", "--output", "o", "a.png"}),
        "--no-enlarge is given more than once");
    // "no" is the only value a flag takes.
    EXPECT_EQ(usage_error({"--width", "9", "--no-enlarge=off", "--output", "o", "a.png"}),
              "--no-enlarge takes no value (or =no: off)");
}

// Presets keep a flag as "yes" now and kept it as "" before; "no" in a preset leaves it off.
TEST(Presets, AFlagIsOnAsYesOrAsEarlierPresetsKeptIt) {
    // now stores "yes" and "no"; before stores the earlier ""; wrong stores a "1" that is refused.
    const std::vector<Preset> saved = {
        {"now", {{"width", "9"}, {"keep-date", "yes"}, {"progressive", "no"}}, false},
        {"before", {{"width", "9"}, {"keep-date", ""}}, false},
        {"wrong", {{"width", "9"}, {"keep-date", "1"}}, false}};
    for (const char* name : {"now", "before"}) {
        const cli::BatchArguments given =
            parsed({"--preset", name, "--output", "o", "a.jpg"}, saved);
        EXPECT_TRUE(given.image.keep_file_date) << name;
        EXPECT_FALSE(given.image.encode.progressive) << name;
    }
    // The preset's name leads the message of an error in its settings.
    EXPECT_EQ(usage_error({"--preset", "wrong", "--output", "o", "a.jpg"}, saved),
              "preset 'wrong': --keep-date takes no value (or =no: off)");
    // Each preset is listed on one line as options: "yes" and "" as the bare flag, any other flag
    // value after '='.
    EXPECT_EQ(cli::preset_list_text(saved),
              "now: --width 9 --keep-date --progressive=no\nbefore: --width 9 --keep-date\n"
              "wrong: --width 9 --keep-date=1\n");
}

TEST(Presets, UnknownOrDamagedPresetsAreUsageErrorsNamingThem) {
    // An unknown name points to --list-presets.
    EXPECT_EQ(usage_error({"--preset", "nope", "--width", "9", "--output", "o", "a.png"}, kPresets),
              "--preset: there is no preset called 'nope' (see --list-presets)");
    EXPECT_EQ(usage_error({"--preset", "bad", "--width", "9", "--output", "o", "a.png"}, kPresets),
              "preset 'bad': a preset cannot hold --jobs");
    EXPECT_EQ(
        usage_error({"--preset", "broken", "--width", "9", "--output", "o", "a.jpg"}, kPresets),
        "preset 'broken': --quality: the quality must be a whole number from 1 to 100, not 'high'");
    // Damaged presets are still listed, each value as stored.
    EXPECT_EQ(cli::preset_list_text(kPresets),
              "shop: --width 1600 --quality 82 --keep-transparency\nbad: --jobs 3\n"
              "broken: --quality high\n");
}

}  // namespace
}  // namespace pixmerle
