#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "batch/sample_files.h"

extern char** environ;

namespace pixmerle {
namespace {

using namespace testing_files;
using testing::ScratchFolder;
namespace fs = std::filesystem;

struct ProgramRun {
    int exit_code = -1;
    std::string out;
    std::string err;
};

std::string read_text(const fs::path& file) {
    const auto bytes = read_bytes(file);
    return {bytes.begin(), bytes.end()};
}

// Runs pixmerle-batch with `arguments`, standard output and error captured in files;
// with `error_terminal`, standard error is that terminal instead.
ProgramRun run_batch(const ScratchFolder& scratch, std::vector<std::string> arguments,
                     const char* error_terminal = nullptr) {
    const fs::path out_file = scratch / "stdout.txt";
    const fs::path err_file = error_terminal ? fs::path(error_terminal) : scratch / "stderr.txt";
    arguments.insert(arguments.begin(), PIXMERLE_BATCH_EXE);
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(),
                                     error_terminal ? O_WRONLY : O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ProgramRun run;
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << argv[0];
        return run;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = read_text(out_file);
    if (!error_terminal) run.err = read_text(err_file);
    return run;
}

std::string summary_line(int written, const fs::path& folder) {
    return "已成功修改 " + std::to_string(written) + " 张图片的大小\n\r\n\r修改后的图片所在路径：" +
           folder.string() + "\n\r\n\r注意：已存在同名文件会跳过，忽略修改出。\n";
}

class CommandLine : public ::testing::Test {
  protected:
    ScratchFolder scratch;
    fs::path sources = scratch.make_folder("in");

    std::string source(const std::string& name, int width = 40, int height = 30) {
        write_gradient_png(sources / name, width, height);
        return (sources / name).string();
    }
};

TEST_F(CommandLine, EachModeWritesItsSize) {
    const std::string file = source("a.png");
    const struct {
        std::vector<std::string> mode;
        std::pair<std::uint32_t, std::uint32_t> size;
    } cases[] = {
        {{"--percent", "50"}, {20, 15}}, {{"--percent=50:20"}, {20, 6}},
        {{"--size", "7x9"}, {7, 9}},     {{"--width", "20"}, {20, 15}},
        {{"--height", "6"}, {8, 6}},     {{"--percent", "1"}, {1, 1}},
    };
    int index = 0;
    for (const auto& c : cases) {
        const fs::path out = scratch.make_folder("out" + std::to_string(index++));
        std::vector<std::string> arguments = c.mode;
        arguments.insert(arguments.end(), {"--output", out.string(), file});

        const ProgramRun run = run_batch(scratch, arguments);

        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(run.out, summary_line(1, out));
        EXPECT_EQ(run.err, "");  // no progress line when standard error is no terminal
        EXPECT_EQ(png_size(out / "a.png"), c.size) << c.mode[0];
    }
}

// The RGBA pixels of a PNG file (libpng's simplified reader).
std::vector<std::uint8_t> png_pixels(const fs::path& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    return pixels;
}

// A phone photo stored sideways (16 x 24, EXIF orientation 6) shows as 24 x 16: the rule
// and the written pixels follow what a viewer shows.
TEST_F(CommandLine, TaggedImagesComeOutUpright) {
    const fs::path fixtures = fs::path(PIXMERLE_FIXTURES_DIR) / "orientation";
    fs::copy_file(fixtures / "o6.png", sources / "o6.png");
    const struct {
        std::vector<std::string> mode;
        std::pair<std::uint32_t, std::uint32_t> size;
    } cases[] = {{{"--width", "12"}, {12, 8}},
                 {{"--percent", "50"}, {12, 8}},
                 {{"--height", "12"}, {18, 12}},
                 {{"--percent", "100"}, {24, 16}}};
    int index = 0;
    for (const auto& c : cases) {
        const fs::path out = scratch.make_folder("out" + std::to_string(index++));
        std::vector<std::string> arguments = c.mode;
        arguments.insert(arguments.end(), {"--output", out.string(), (sources / "o6.png").string()});
        const ProgramRun run = run_batch(scratch, arguments);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(png_size(out / "o6.png"), c.size) << c.mode[0];
    }
    // At 100 % the pixels come out exactly as the upright picture.
    EXPECT_EQ(png_pixels(scratch / "out3" / "o6.png"), png_pixels(fixtures / "upright.png"));
}

TEST_F(CommandLine, OneWorkerAndTwoWorkersWriteTheSameFiles) {
    std::vector<std::string> files;
    for (const char* name : {"a.png", "b.JPG", "c.gif", "d.bmp", "e.jpeg", "f.png", "g.jpg"})
        files.push_back(source(name, 61, 37));
    const fs::path one = scratch.make_folder("one");
    const fs::path two = scratch.make_folder("two");
    auto arguments_for = [&](const fs::path& out, const char* jobs) {
        std::vector<std::string> arguments{"--width",  "33",         "--jobs", jobs,
                                           "--output", out.string(), "--quiet"};
        arguments.insert(arguments.end(), files.begin(), files.end());
        return arguments;
    };

    EXPECT_EQ(run_batch(scratch, arguments_for(one, "1")).out, summary_line(7, one));
    EXPECT_EQ(run_batch(scratch, arguments_for(two, "2")).out, summary_line(7, two));

    ASSERT_EQ(names_in(one), names_in(two));
    ASSERT_EQ(names_in(one).size(), 7u);
    for (const auto& name : names_in(one))
        EXPECT_EQ(read_bytes(one / name), read_bytes(two / name)) << name;
}

TEST_F(CommandLine, ExistingOutputsAreSkipped) {
    const fs::path out = scratch.make_folder("out");
    write_text_file(out / "b.png", "keep");
    const ProgramRun run = run_batch(scratch, {"--size", "5x5", "--output", out.string(),
                                               source("a.png"), source("b.png"), source("c.png")});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, summary_line(2, out));
    EXPECT_EQ(read_text(out / "b.png"), "keep");
}

TEST_F(CommandLine, FormatConvertsEveryImageAndRenamesIt) {
    const fs::path out = scratch.make_folder("out");
    const fs::path heic = sources / "IMG_0001.HEIC";
    fs::copy_file(fs::path(PIXMERLE_FIXTURES_DIR) / "decoders" / "plain.heic", heic);
    write_text_file(out / "b.jpg", "keep");
    const ProgramRun run =
        run_batch(scratch, {"--percent", "50", "--format=JPG", "--output", out.string(),
                            heic.string(), source("a.png"), source("b.gif")});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, summary_line(2, out));
    EXPECT_EQ(names_in(out), (std::vector<std::string>{"IMG_0001.jpg", "a.jpg", "b.jpg"}));
    for (const char* name : {"IMG_0001.jpg", "a.jpg"}) {
        const Bytes bytes = read_bytes(out / name);
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 3), (Bytes{0xFF, 0xD8, 0xFF})) << name;
    }
    EXPECT_EQ(read_text(out / "b.jpg"), "keep");
}

TEST_F(CommandLine, FirstErrorStopsTheRunWithExitCode1) {
    const fs::path out = scratch.make_folder("out");
    write_text_file(sources / "broken.jpg", "no image here");
    const ProgramRun run =
        run_batch(scratch, {"--percent", "50", "--jobs", "1", "--output", out.string(),
                            source("a.png"), (sources / "broken.jpg").string(), source("c.png")});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with("错误：")) << run.err;
    EXPECT_NE(run.err.find("broken.jpg"), std::string::npos) << run.err;
    EXPECT_EQ(names_in(out), std::vector<std::string>{"a.png"});
}

TEST_F(CommandLine, BadArgumentsExitWithCode2AndTheUsage) {
    const fs::path out = scratch.make_folder("out");
    const std::string file = source("a.png");
    const struct {
        std::vector<std::string> arguments;
        std::string error;  // the first line of standard error
    } cases[] = {
        {{}, ""},
        {{"--percent", "50", file}, "--output"},
        {{"--percent", "50", "--output", out.string()}, "no image files"},
        {{"--width", "10", "--height", "10", "--output", out.string(), file}, "only one"},
        {{"--size", "50", "--output", out.string(), file}, "--size needs two values joined by 'x'"},
        {{"--bogus", "--width", "10", "--output", out.string(), file}, "--bogus"},
        {{"--jobs", "0", "--width", "10", "--output", out.string(), file}, "--jobs"},
        {{"--format", "jxl", "--width", "10", "--output", out.string(), file},
         "--format needs one of jpg, png, bmp, gif, webp, heic, avif, tif, not 'jxl'"},
        {{"--width"}, "--width needs a value"},
        {{"--percent", "abc", "--output", out.string(), file},
         "错误：'abc' is not a valid integer value"},
        {{"--percent", "50:0", "--output", out.string(), file},
         "错误：宽高的百分比不能小于或等于0。"},
        {{"--size", "x5", "--output", out.string(), file}, "错误：宽度与高度不能为空。"},
        {{"--height", "0", "--output", out.string(), file}, "错误：高度不能为空。"},
        {{"--width", "9", "--output", " ", file}, "错误：请选择修改后的图片保存位置"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = run_batch(scratch, c.arguments);
        EXPECT_EQ(run.exit_code, 2) << c.error;
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.starts_with("错误：")) << run.err;
        EXPECT_NE(run.err.substr(0, run.err.find('\n')).find(c.error), std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("usage: pixmerle-batch"), std::string::npos);
    }
    EXPECT_TRUE(names_in(out).empty());
}

// What the program wrote to a terminal as its standard error.
std::string terminal_output(const ScratchFolder& scratch,
                            const std::vector<std::string>& arguments) {
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) {
        ADD_FAILURE() << "no pseudo terminal";
        return {};
    }
    const std::string side = ptsname(terminal);
    const int keep_open =
        open(side.c_str(), O_RDWR | O_NOCTTY);  // so reading ends cleanly, not in EIO
    EXPECT_EQ(run_batch(scratch, arguments, side.c_str()).exit_code, 0);
    close(keep_open);
    std::string text;
    char buffer[4096];
    fcntl(terminal, F_SETFL, O_NONBLOCK);
    for (ssize_t n; (n = read(terminal, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(terminal);
    return text;
}

TEST_F(CommandLine, ProgressLineOnlyOnATerminalAndNotWhenQuiet) {
    const std::vector<std::string> files{source("a.png"), source("b.png")};
    std::vector<std::string> arguments{"--width", "10",       "--jobs",
                                       "1",       "--output", scratch.make_folder("out1").string()};
    arguments.insert(arguments.end(), files.begin(), files.end());
    const std::string shown = terminal_output(scratch, arguments);
    EXPECT_NE(shown.find("[1/2] a.png"), std::string::npos) << shown;
    EXPECT_NE(shown.find("[2/2] b.png"), std::string::npos) << shown;

    arguments[5] = scratch.make_folder("out2").string();
    arguments.push_back("--quiet");
    EXPECT_EQ(terminal_output(scratch, arguments), "");
}

TEST_F(CommandLine, HelpPrintsTheUsage) {
    const ProgramRun run = run_batch(scratch, {"--help"});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.out.starts_with("usage: pixmerle-batch")) << run.out;
}

}  // namespace
}  // namespace pixmerle
