// The command line's language comes from the locale alone, whatever locales the system has
// installed (only C, C.UTF-8 and POSIX may be).
#include <gtest/gtest.h>

#include <cstdlib>
#include <tuple>

#include "cli/batch_program.h"
#include "platform/environment_override.h"

namespace pixmerle {
namespace {

using namespace testing_files;
namespace fs = std::filesystem;

TEST(CommandLineLanguage, EnglishUnderEveryLocaleButChineseCAndPosix) {
    const testing::LangAlone lang_alone;
    struct Case {
        std::optional<std::string> lang;
        bool english;
    };
    const Case cases[] = {
        {"en_US.UTF-8", true}, {"de_DE.UTF-8", true}, {"zh_TW.UTF-8", false},
        {"C", false},          {"POSIX", false},      {std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang.value_or("(unset)"));
        const testing::EnvironmentOverride lang("LANG", c.lang);
        testing::ScratchFolder scratch;
        const fs::path out = scratch.make_folder("out");
        write_text_file(scratch / "broken.jpg", "no image here");
        const ProgramRun run = run_batch(scratch, {"--width", "10", "--output", out.string(),
                                                   (scratch / "broken.jpg").string()});
        EXPECT_EQ(run.exit_code, 1);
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
    for (const auto& [setting, lang, english] :
         {std::tuple{"en", "C", true}, {"zh_CN", "en_US.UTF-8", false}}) {
        SCOPED_TRACE(setting);
        const testing::EnvironmentOverride locale("LANG", lang);
        testing::ScratchFolder scratch;
        const fs::path bin = scratch.make_folder("bin");
        fs::copy_file(PIXMERLE_BATCH_EXE, bin / "pixmerle-batch");
        write_text_file(bin / "config.ini", std::string("[cfg]\nlanguage=") + setting + "\n");
        write_text_file(scratch / "broken.jpg", "no image here");
        const std::string run =
            (bin / "pixmerle-batch").string() + " --width 10 --output " +
            (scratch / "out").string() + " " + (scratch / "broken.jpg").string() + " 2>" +
            (scratch / "err.txt").string() + "; " + (bin / "pixmerle-batch").string() +
            " --list-presets >" + (scratch / "presets.txt").string();
        ASSERT_EQ(std::system(run.c_str()), 0);
        const std::string err = read_text(scratch / "err.txt");
        EXPECT_NE(err.find(english ? "Error: " : "错误："), std::string::npos) << err;
        const std::string presets = read_text(scratch / "presets.txt");
        EXPECT_NE(presets.find(english ? "Thumbnail" : "缩略图"), std::string::npos) << presets;
    }
}

}  // namespace
}  // namespace pixmerle
