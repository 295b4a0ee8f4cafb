#include "cli/batch_arguments.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace pixmerle {
namespace {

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
          "--memory SIZE", "--keep-going", "--quiet", "--help", "--version"})
        EXPECT_NE(usage.find("  " + std::string(option) + " "), std::string::npos) << option;
    std::size_t start = 0;
    for (std::size_t end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 80u) << usage.substr(start, end - start);
}

// Every option of --help has its entry in the man page's list of options.
TEST(Usage, EveryOptionIsInTheManPage) {
    std::ifstream file(PIXMERLE_MAN_PAGE);
    const std::string page{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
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

}  // namespace
}  // namespace pixmerle
