#include "cli/batch_arguments.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "codecs/registry.h"

namespace pixmerle {
namespace {

std::string man_page() {
    std::ifstream file(PIXMERLE_MAN_PAGE);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(MemorySize, TakesBinarySuffixesInEitherCase) {
    const struct {
        const char* text;
        std::optional<std::uint64_t> bytes;
    } cases[] = {
        {"1048576", 1048576},
        {"512M", 512ull << 20},
        {"2G", 2ull << 30},
        {"2g", 2ull << 30},
        {"64k", 64ull << 10},
        {"1T", 1ull << 40},
        {"0", std::nullopt},
        {"", std::nullopt},
        {"G", std::nullopt},
        {"2GB", std::nullopt},
        {"-1G", std::nullopt},
        {"1.5G", std::nullopt},
        {"17179869184G", std::nullopt},  // 2^64 bytes
    };
    for (const auto& c : cases) EXPECT_EQ(cli::parse_memory_size(c.text), c.bytes) << c.text;
}

TEST(Usage, ListsEveryOptionOnLinesThatFitATerminal) {
    const std::string usage = cli::usage_text();
    for (const char* option :
         {"--percent W[:H]", "--size WxH", "--width N", "--height N", "--output DIR", "--jobs N",
          "--memory SIZE", "--animation MODE", "--keep-going", "--quiet", "--help", "--version"})
        EXPECT_NE(usage.find("  " + std::string(option) + " "), std::string::npos) << option;
    std::size_t start = 0;
    for (std::size_t end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 80u) << usage.substr(start, end - start);
}

// The list of formats is built from the codecs and broken to fit the help's column.
TEST(Usage, FormatHelpListsTheCodecsExtensionsInItsColumn) {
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
    for (std::size_t at = usage.find("\n  --"); at != std::string::npos;
         at = usage.find("\n  --", at + 1)) {
        const std::size_t start = at + 3;
        std::string name = usage.substr(start, usage.find(' ', start) - start);
        std::string in_roff;
        for (const char c : name) in_roff += c == '-' ? std::string("\\-") : std::string(1, c);
        // An entry: ".TP", then the option in bold (.B, .BI or .BR).
        const bool entry = page.find("\n.TP\n.B " + in_roff) != std::string::npos ||
                           page.find("\n.TP\n.BI " + in_roff) != std::string::npos ||
                           page.find("\n.TP\n.BR " + in_roff) != std::string::npos;
        EXPECT_TRUE(entry) << name;
        ++options;
    }
    EXPECT_GT(options, 0);
}

// The man page's --format entry names the output extension of every codec, in the
// registry's order: '.BR jpg ", " png ", " ... " or " tif', the words outside the quotes.
TEST(Usage, ManPageFormatEntryNamesEveryCodecsExtension) {
    const std::string page = man_page();
    const std::string entry = ".BI \\-\\-format \" EXT\"\nWrite every image in one format:\n.BR ";
    const std::size_t at = page.find(entry);
    ASSERT_NE(at, std::string::npos);
    const std::size_t start = at + entry.size();
    std::istringstream line(page.substr(start, page.find('\n', start) - start));
    std::vector<std::string> named;
    bool quoted = false;
    for (std::string piece; std::getline(line, piece, '"'); quoted = !quoted) {
        std::istringstream words(piece);
        for (std::string word; !quoted && words >> word;) named.push_back(word);
    }
    std::vector<std::string> extensions;
    for (const Codec* codec : all_codecs())
        extensions.emplace_back(output_extension(codec->format));
    EXPECT_EQ(named, extensions);
}

}  // namespace
}  // namespace pixmerle
