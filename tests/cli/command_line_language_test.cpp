// The command line's language comes from the locale alone, whatever locales the system has
// installed (only C, C.UTF-8 and POSIX may be).
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <tuple>

#include "batch/batch_texts.h"
#include "batch/run/batch_summary.h"
#include "cli/batch_program.h"
#include "platform/english_texts.h"
#include "platform/environment_override.h"

namespace pixmerle {
namespace {

using namespace testing_files;
namespace fs = std::filesystem;

// Each case sets or unsets LANG alone: a broken source must fail with exit 1 and the error prefix
// of the expected language, and a 40 x 30 PNG must give the summary in it; only en_US and de_DE
// expect English.
TEST(CommandLineLanguage, EnglishUnderEveryLocaleButChineseCAndPosix) {
    const testing::LangAlone lang_alone;
    struct Case {
        std::optional<std::string> lang;
        bool english;
    };
    // std::nullopt is the case with LANG unset, traced as "(unset)".
    const Case cases[] = {
        {"en_US.UTF-8", true}, {"de_DE.UTF-8", true}, {"zh_TW.UTF-8", false},
        {"C", false},          {"POSIX", false},      {std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang.value_or("(unset)"));
        // Declared inside the loop, so the override lasts one case only.
        const testing::EnvironmentOverride lang("LANG", c.lang);
        // A fresh scratch folder per case keeps one case's outputs from being skipped in the next.
        testing::ScratchFolder scratch;
        const fs::path out = scratch.make_folder("out");
        write_text_file(scratch / "broken.jpg", "no image here");
        const ProgramRun run = run_batch(scratch, {"--width", "10", "--output", out.string(),
                                                   (scratch / "broken.jpg").string()});
        EXPECT_EQ(run.exit_code, 1);
        // Only the error's prefix is compared, which alone tells the language.
        EXPECT_TRUE(run.err.starts_with(c.english ? "Error: " : "错误：")) << run.err;

        write_gradient_png(scratch / "a.png", 40, 30);
        const ProgramRun written = run_batch(
            scratch, {"--width", "10", "--output", out.string(), (scratch / "a.png").string()});
        EXPECT_EQ(written.exit_code, 0) << written.err;
        EXPECT_EQ(written.out,
                  c.english
                      ? "Resized 1 image\n\r\n\rThe resized images are in: " + out.string() +
                            "\n\r\n\rNote: a name that already exists is skipped, not "
                            "resized.\n"
                      : "已成功修改 1 张图片的大小\n\r\n\r修改后的图片所在路径：" + out.string() +
                            "\n\r\n\r注意：已存在同名文件会跳过，忽略修改出。\n");
    }
}

// A portable copy reads the window's config.ini beside itself: cfg/language overrides the
// locale there too, and names the built-in presets.
TEST(CommandLineLanguage, TheWindowsLanguageSettingOverridesTheLocale) {
    const testing::LangAlone lang_alone;
    // Each setting meets a locale that alone would pick the other language: en under C, zh_CN
    // under en_US.UTF-8.
    for (const auto& [setting, lang, english] :
         {std::tuple{"en", "C", true}, {"zh_CN", "en_US.UTF-8", false}}) {
        SCOPED_TRACE(setting);
        const testing::EnvironmentOverride locale("LANG", lang);
        testing::ScratchFolder scratch;
        const fs::path bin = scratch.make_folder("bin");
        // Copied into its own folder because the program reads the config.ini beside its
        // executable.
        fs::copy_file(PIXMERLE_BATCH_EXE, bin / "pixmerle-batch");
        write_text_file(bin / "config.ini", std::string("[cfg]\nlanguage=") + setting + "\n");
        write_text_file(scratch / "broken.jpg", "no image here");
        // One shell line: the failing resize with standard error to err.txt, then --list-presets
        // to presets.txt; joined by ';', the second still runs, and system returns the last
        // command's status.
        const std::string run =
            (bin / "pixmerle-batch").string() + " --width 10 --output " +
            (scratch / "out").string() + " " + (scratch / "broken.jpg").string() + " 2>" +
            (scratch / "err.txt").string() + "; " + (bin / "pixmerle-batch").string() +
            " --list-presets >" + (scratch / "presets.txt").string();
        ASSERT_EQ(std::system(run.c_str()), 0);
        const std::string err = read_text(scratch / "err.txt");
        EXPECT_NE(err.find(english ? "Error: " : "错误："), std::string::npos) << err;
        const std::string presets = read_text(scratch / "presets.txt");
        // The built-in Thumbnail preset's shown name follows the setting too.
        EXPECT_NE(presets.find(english ? "Thumbnail" : "缩略图"), std::string::npos) << presets;
    }
}

// A built-in preset answers to its stable name under every locale, so a script does not
// depend on the interface's language; the list shows that name beside the shown one.
TEST(CommandLineLanguage, BuiltInPresetsAnswerToTheirStableNamesInEveryLanguage) {
    const testing::LangAlone lang_alone;
    // C gives the Chinese interface and en_US.UTF-8 the English one, so each stable name is tried
    // under both.
    for (const char* locale : {"C", "en_US.UTF-8"}) {
        SCOPED_TRACE(locale);
        const testing::EnvironmentOverride lang("LANG", locale);
        testing::ScratchFolder scratch;
        write_gradient_png(scratch / "a.png", 400, 300);
        // All three must exit 0, so a stable name matches whatever its case.
        for (const char* name : {"web", "Email", "THUMBNAIL"}) {
            const ProgramRun run =
                run_batch(scratch, {"--dry-run", "--preset", name, "-o", (scratch / "out").string(),
                                    (scratch / "a.png").string()});
            EXPECT_EQ(run.exit_code, 0) << name << run.err;
        }
        const ProgramRun thumbnail =
            run_batch(scratch, {"--dry-run", "--preset", "thumbnail", "-o",
                                (scratch / "out").string(), (scratch / "a.png").string()});
        // The 400 x 300 source is planned as 320 x 240 under the thumbnail preset.
        EXPECT_NE(thumbnail.out.find("(320x240)"), std::string::npos) << thumbnail.out;
        const ProgramRun list = run_batch(scratch, {"--list-presets"});
        // The listing shows each stable name in lower case in both languages.
        for (const char* name : {"web", "email", "thumbnail"})
            EXPECT_NE(list.out.find(name), std::string::npos) << list.out;
    }
}

// The locale that makes the program speak `language`.
const char* locale_of(Language language) {
    // C gives the Chinese texts, as the first test shows, so no Chinese locale needs installing.
    return language == Language::Chinese ? "C" : "en_US.UTF-8";
}

// What `make` says with the code's texts read in `language`, as the build's catalogue has them.
std::string said_in(Language language, const std::function<std::string()>& make) {
    // For English, make runs while the EnglishTexts object is alive.
    if (language == Language::Chinese) return make();
    const testing::EnglishTexts english;
    return make();
}

// count 2, head H and tail T give "H2T".
std::string count_line(int count, std::string_view head, std::string_view tail) {
    return std::string(head) + std::to_string(count) + std::string(tail);
}

// Every way a run ends prints the classic summary, then the line that counts what was
// skipped, failed and left untried, in the interface's language.
TEST(CommandLineLanguage, EveryWayARunEndsCountsWhatWasNotWritten) {
    // Four ways a run ends are run from the same sources, then a fifth is interrupted by SIGINT;
    // each expected output is the summary from batch_summary_text, plus an outcome line where one
    // is given.
    const testing::LangAlone lang_alone;
    for (const Language language : {Language::Chinese, Language::English}) {
        SCOPED_TRACE(locale_of(language));
        const testing::EnvironmentOverride lang("LANG", locale_of(language));
        testing::ScratchFolder scratch;
        const std::string good = (scratch / "a.png").string();
        const std::string broken = (scratch / "broken.jpg").string();
        write_gradient_png(good, 40, 30);
        write_text_file(broken, "no image here");
        const fs::path full = scratch.make_folder("full");
        // full already holds an a.png, so writing the good source there is skipped.
        write_gradient_png(full / "a.png", 4, 3);
        // out is not made here; each case removes it first, so every run starts without an output
        // folder.
        const fs::path out = scratch / "out";
        const struct Case {
            const char* way;
            fs::path output;
            std::vector<std::string> sources;
            int exit_code;
            int written;
            std::function<std::string()> outcome;  // empty: no line
        } cases[] = {
            {"completed", out, {"--jobs", "1", good}, 0, 1, {}},
            {"completed, skipping",
             full,
             {good},
             0,
             0,
             [] {
                 return count_line(1, texts::kOutcomeSkippedHead, texts::kOutcomeSkippedExisting);
             }},
            {"kept going past a failure",
             out,
             {"--keep-going", broken, good},
             1,
             1,
             [] {
                 return count_line(1, texts::kOutcomeFailedHead,
                                   texts::kOutcomeFailedTailErrorLines);
             }},
            {"stopped on the first error",
             out,
             {"--jobs", "1", broken, good},
             1,
             0,
             [] {
                 return count_line(1, texts::kOutcomeFailedHead,
                                   texts::kOutcomeFailedTailErrorLines) +
                        std::string(texts::kOutcomeJoin) +
                        count_line(1, texts::kOutcomeStoppedHead, texts::kOutcomeStoppedTail);
             }},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.way);
            // Removed before each case so an earlier case's output cannot be counted as skipped.
            fs::remove_all(out);
            std::vector<std::string> arguments{"--width", "10", "--output", c.output.string()};
            arguments.insert(arguments.end(), c.sources.begin(), c.sources.end());
            const ProgramRun run = run_batch(scratch, arguments);
            EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
            std::string expected =
                said_in(language,
                        [&] { return batch_summary_text(c.written, c.output.string()); }) +
                "\n";
            if (c.outcome) expected += said_in(language, c.outcome) + "\n";
            EXPECT_EQ(run.out, expected);
        }

        // Interrupted: the summary of what was written so far, the rest counted as stopped.
        std::vector<std::string> arguments{"--percent", "100",      "--jobs",
                                           "1",         "--output", out.string()};
        for (int i = 0; i < 6; ++i) {
            const fs::path file = scratch / ("noise" + std::to_string(i) + ".png");
            // Each image gets its own seed, i, so the six files differ.
            write_noise_png(file, 600, 600, static_cast<std::uint32_t>(i));
            arguments.push_back(file.string());
        }
        fs::remove_all(out);
        StartedBatch batch(scratch, arguments);
        ASSERT_TRUE(batch.started());
        // Polls about five seconds for the output folder to appear, taken as a sign the run has
        // begun, before SIGINT is sent.
        for (int attempt = 0; attempt < 5000 && !fs::exists(out); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        batch.signal(SIGINT);
        const ProgramRun run = batch.wait();
        // 130 is an exit the program made itself; a run ended by the signal would give exit_code
        // -1.
        ASSERT_EQ(run.exit_code, 130) << run.err;
        // How many images finished before the signal varies, so it is counted from the folder:
        // with 2 written, 4 are expected as stopped.
        int written = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(out)) ++written;
        // Only the stopped count follows the summary: no skip or failure part.
        EXPECT_EQ(run.out, said_in(language, [&] {
                               return batch_summary_text(written, out.string()) + "\n" +
                                      count_line(6 - written, texts::kOutcomeStoppedHead,
                                                 texts::kOutcomeStoppedTail);
                           }) + "\n");
    }
}

}  // namespace
}  // namespace pixmerle
