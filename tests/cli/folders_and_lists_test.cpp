// Folders, name patterns, plans and lists of files on the command line, run as a black box.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <regex>

#include "cli/batch_program.h"
#include "cli/cli_texts.h"
#include "platform/environment_override.h"

namespace pixmerle {
namespace {

using namespace testing_files;
using testing::ScratchFolder;
namespace fs = std::filesystem;
using Size = std::pair<std::uint32_t, std::uint32_t>;
using Text = std::string;
namespace texts = cli::texts;

// The plan's closing line.
std::string plan_line(int write, int skip, int fail) {
    // Each count sits between fixed texts from the shared text table, so plan_line(1, 2, 1) gives
    // the head, "1", the to-write text, "2", the to-skip text, "1", the failing text and a
    // newline; the tests compare it with the plan's last line, either with ends_with or as the
    // tail of the exact output.
    return Text(texts::kPlanHead) + std::to_string(write) + Text(texts::kPlanToWrite) +
           std::to_string(skip) + Text(texts::kPlanToSkip) + std::to_string(fail) +
           Text(texts::kPlanFailing) + "\n";
}

// Each test gets a fresh scratch folder; every source, list and output path lives under it, and
// the shell helper runs its commands from it, so relative names such as "out" or "in/a.png"
// resolve there.
class FoldersAndLists : public ::testing::Test {
  protected:
    ScratchFolder scratch;
    // scratch is declared before out, so it is built first and out can be derived from it; the
    // output folder itself is not created here, only by a run or by a test that needs it to exist
    // beforehand.
    fs::path out = scratch / "out";

    // The default 40x30 is what most tests rely on: at --percent 50 it becomes 20x15, which the
    // expected sizes and the "{name}_{width}x{height}" name below are built from.
    fs::path source(const fs::path& name, int width = 40, int height = 30) {
        return make_gradient_source(scratch / name, width, height);
    }

    // Runs `command` in a shell in the scratch folder; standard output and error in files.
    ProgramRun shell(const std::string& command) {
        // The single quotes keep a scratch path with spaces as one word; the redirections bind to
        // the last command of a pipeline, so when command is "find ... | program ...", the files
        // hold the program's own streams.
        const std::string line = "cd '" + scratch.path().string() + "' && " + command +
                                 " >shell-out.txt 2>shell-err.txt";
        // std::system returns a wait status, not an exit code, so it is decoded below.
        const int status = std::system(line.c_str());
        ProgramRun run;
        // A shell ended by a signal has no exit status; -1 then stands out from every real code
        // the tests expect.
        run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // Both files are rewritten by each call, so the returned run holds only this command's
        // output.
        run.out = read_text(scratch / "shell-out.txt");
        run.err = read_text(scratch / "shell-err.txt");
        return run;
    }
};

// Three images are expected: the two IMG_0001.png files do not collide because each keeps its
// subfolder, the upper-case .PNG counts, and the hidden file, the hidden folder, the text file and
// the folder link add nothing; sizes halve as 40x30 to 20x15, 20x10 to 10x5 and 8x8 to 4x4.
TEST_F(FoldersAndLists, AFolderKeepsItsTreeUnderTheOutputFolder) {
    source("Trip/day1/IMG_0001.png", 40, 30);
    source("Trip/day2/IMG_0001.png", 20, 10);
    source("Trip/top.PNG", 8, 8);
    source("Trip/.hidden.png");
    source("Trip/.cache/a.png");
    write_text_file(scratch / "Trip/notes.txt", "not an image");
    // The link points at a folder that does hold an image (linked/b.png), so its absence from the
    // outputs shows that the link was not walked, not that the folder was empty.
    fs::create_directory_symlink(scratch.make_folder("linked"), scratch / "Trip/link");
    source("linked/b.png");
    fs::create_directories(scratch / "Empty");

    // With and without a trailing slash: the folder, never a file named "Trip".
    for (const std::string trip : {"Trip", "Trip/"}) {
        // Without clearing, the second pass would find every output name taken and skip all three,
        // and the count of 3 would fail.
        fs::remove_all(out);
        const ProgramRun run =
            run_batch(scratch, {"--percent", "50", "--output", out.string(),
                                (scratch / trip).string(), (scratch / "Empty").string()});
        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_NE(run.out.find("已成功修改 3 张"), std::string::npos) << run.out;
        EXPECT_EQ(png_size(out / "Trip/day1/IMG_0001.png"), (Size{20, 15}));
        EXPECT_EQ(png_size(out / "Trip/day2/IMG_0001.png"), (Size{10, 5}));
        EXPECT_EQ(png_size(out / "Trip/top.PNG"), (Size{4, 4}));
        // The Empty folder is a source too, but it only earns a warning and leaves no folder under
        // out.
        EXPECT_EQ(names_in(out), std::vector<std::string>{"Trip"});
        EXPECT_EQ(names_in(out / "Trip"), (std::vector<std::string>{"day1", "day2", "top.PNG"}));
        EXPECT_NE(run.err.find(Text(texts::kNotFollowingFolderLink)), std::string::npos);
        EXPECT_NE(run.err.find(Text(texts::kNoImagesInFolder)), std::string::npos);
    }

    fs::remove_all(out);
    // With --no-recursive only files directly in Trip are read; the output still goes under
    // out/Trip, so day1 and day2 are absent rather than flattened.
    const ProgramRun top = run_batch(scratch, {"--percent", "50", "--no-recursive", "--output",
                                               out.string(), (scratch / "Trip").string()});
    EXPECT_EQ(top.exit_code, 0) << top.err;
    EXPECT_EQ(names_in(out / "Trip"), std::vector<std::string>{"top.PNG"});
}

// A link inside a tree is never followed, to a file as to a folder, and the output folder
// inside the tree is never read: three runs give the same outputs as one.
TEST_F(FoldersAndLists, ATreeGivesOnlyItsOwnFilesAndNeverItsOutputs) {
    source("Trip/a.png");
    source("Trip/real/b.png");
    source("secret/private.png");
    // The relative target resolves from the link's own folder, Trip/real, two levels up to
    // scratch/secret/private.png, outside the tree that is resized.
    fs::create_symlink("../../secret/private.png", scratch / "Trip/real/linked.png");
    // The output folder sits inside the source tree; from the second run on it holds PNGs that, if
    // read as sources, would appear as Trip/out/Trip/... and make each run's outputs differ.
    const fs::path inside = scratch / "Trip/out";
    for (int run_number = 1; run_number <= 3; ++run_number) {
        const ProgramRun run = run_batch(
            scratch, {"--percent", "50", "--output", inside.string(), (scratch / "Trip").string()});
        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(names_in(inside / "Trip"), (std::vector<std::string>{"a.png", "real"}))
            << run_number;
        EXPECT_EQ(names_in(inside / "Trip/real"), std::vector<std::string>{"b.png"});
        EXPECT_NE(run.err.find("pixmerle-batch: " + Text(texts::kNotFollowingFileLink) +
                               (scratch / "Trip/real/linked.png").string() + "\n"),
                  std::string::npos)
            << run.err;
        // Only from the second run does the output folder exist before the tree is walked, so only
        // then is the notice that it is left out required.
        if (run_number > 1) {
            EXPECT_NE(run.err.find("pixmerle-batch: " + Text(texts::kLeavingOutOutputFolder) +
                                   (scratch / "Trip/out").string() + "\n"),
                      std::string::npos)
                << run.err;
        }
    }
}

TEST_F(FoldersAndLists, NamePatternAndNumberedNames) {
    // At 50 percent the 40x30 source is 20x15, so the pattern turns a.png into a_20x15.png, the
    // name written here in advance to force a clash.
    const fs::path a = source("in/a.png", 40, 30);
    fs::create_directories(out);
    write_text_file(out / "a_20x15.png", "keep");
    const std::vector<std::string> run_arguments{"--percent",  "50",     "--output",
                                                 out.string(), "--name", "{name}_{width}x{height}",
                                                 a.string()};
    std::vector<std::string> numbered = run_arguments;
    // The policy is put first, so it goes before the other options and the source.
    numbered.insert(numbered.begin(), {"--if-exists", "number"});

    // Under the default policy a taken name is skipped without error, so the exit code is 0 and
    // the "keep" file stays.
    EXPECT_EQ(run_batch(scratch, run_arguments).exit_code, 0);  // skipped: the name is taken
    EXPECT_EQ(run_batch(scratch, numbered).exit_code, 0);
    // Each numbered run takes the next free number: the first gets " (2)", the second " (3)". The
    // expected list is in byte order, where the space before "(" sorts ahead of the "." in
    // "a_20x15.png".
    EXPECT_EQ(run_batch(scratch, numbered).exit_code, 0);
    EXPECT_EQ(names_in(out),
              (std::vector<std::string>{"a_20x15 (2).png", "a_20x15 (3).png", "a_20x15.png"}));
    EXPECT_EQ(read_text(out / "a_20x15.png"), "keep");
    EXPECT_EQ(png_size(out / "a_20x15 (3).png"), (Size{20, 15}));

    // Each pattern is refused as a usage error with exit code 2: a leading parent step, a
    // separator, trailing dots, an empty pattern, an unknown placeholder and a control character.
    for (const std::string pattern : {"../{name}", "a/b", "{name}..", "", "{size}", "x\x01"}) {
        const testing::LangAlone lang_alone;
        // English is set for each refused run, so the English message text can be matched below.
        const testing::EnvironmentOverride english("LANG", "en_US.UTF-8");
        const ProgramRun refused = run_batch(
            scratch, {"--percent", "50", "--output", out.string(), "--name", pattern, a.string()});
        EXPECT_EQ(refused.exit_code, 2) << pattern;
        EXPECT_NE(refused.err.find("--name: the pattern"), std::string::npos) << refused.err;
    }
    // An unknown --if-exists choice is also a usage error.
    const ProgramRun bad_choice = run_batch(scratch, {"--percent", "50", "--output", out.string(),
                                                      "--if-exists", "replace", a.string()});
    EXPECT_EQ(bad_choice.exit_code, 2);
}

// The plan says for each source what the run then does; nothing is written meanwhile.
TEST_F(FoldersAndLists, DryRunPredictsTheRun) {
    source("in/a.png", 40, 30);
    source("in/b.png", 20, 10);
    // x/a.png has the same output name as in/a.png, so the plan skips it and names in/a.png as the
    // source that keeps the name.
    source("x/a.png");
    // The PNG extension on text that is not an image gives the one planned failure.
    write_text_file(scratch / "in/broken.png", "not an image");
    fs::create_directories(out);
    // An output name taken before the run gives the skip-exists fate for in/b.png.
    write_text_file(out / "b.png", "taken");
    const std::vector<std::string> inputs{
        (scratch / "in/a.png").string(), (scratch / "in/b.png").string(),
        (scratch / "x/a.png").string(), (scratch / "in/broken.png").string()};
    // --keep-going lets the sources after the broken one still be planned and written; the exit
    // code stays 1 because one source fails.
    std::vector<std::string> arguments{"--percent", "50", "--keep-going", "--output", out.string()};
    arguments.insert(arguments.end(), inputs.begin(), inputs.end());
    std::vector<std::string> dry = arguments;
    // Prepending keeps the option list otherwise identical, so the dry plans and the real run
    // below see the same sources and settings.
    dry.insert(dry.begin(), "--dry-run");
    std::vector<std::string> json = dry;
    json.insert(json.begin(), "--json");

    const ProgramRun text = run_batch(scratch, dry);
    const ProgramRun lines = run_batch(scratch, json);
    EXPECT_EQ(text.exit_code, 1);  // a source fails
    // Only the file written in advance is there: the dry run writes nothing, not even a.png.
    EXPECT_EQ(names_in(out), std::vector<std::string>{"b.png"});
    const std::string o = out.string();
    const std::string broken_line =
        inputs[3] + " -> " + o + "/broken.png: " + Text(texts::kPlanFail);
    // The broken source's line is found rather than compared whole, because only its start up to
    // the fail fate is fixed; everything before it must match exactly and in the order of the
    // inputs.
    const std::size_t broken_at = text.out.find(broken_line);
    ASSERT_NE(broken_at, std::string::npos) << text.out;
    EXPECT_EQ(text.out.substr(0, broken_at),
              inputs[0] + " -> " + o + "/a.png (20x15): " + Text(texts::kPlanWrite) + "\n" +
                  inputs[1] + " -> " + o + "/b.png: " + Text(texts::kPlanSkipExists) + "\n" +
                  inputs[2] + " -> " + o + "/a.png: " + Text(texts::kPlanSkipSameName) + inputs[0] +
                  "\n");
    // Counts: one write (a.png), two skips (b.png and x/a.png), one failure.
    EXPECT_TRUE(text.out.ends_with("\n" + plan_line(1, 2, 1)));

    // The JSON lines carry the same, and jq reads every one of them.
    const std::regex first(R"(^\{"source":"[^"]*in/a\.png","output":"[^"]*out/a\.png",)"
                           R"("width":20,"height":15,"fate":"write"\}$)");
    EXPECT_TRUE(std::regex_search(lines.out.substr(0, lines.out.find('\n')), first)) << lines.out;
    write_text_file(scratch / "plan.json", lines.out);
    // For a plan line .fate is set; the summary line has none, so // falls back to .summary.write,
    // giving the 1 at the end. jq must be on the PATH.
    const ProgramRun fates = shell("jq -r '.fate // .summary.write' plan.json");
    EXPECT_EQ(fates.out, "write\nskip-exists\nskip-same-name\nfail\n1\n") << fates.err;

    // The real run does what the plan said: a.png written at 20x15, b.png left as "taken", the
    // broken file failing with exit code 1.
    const ProgramRun run = run_batch(scratch, arguments);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(names_in(out), (std::vector<std::string>{"a.png", "b.png"}));
    EXPECT_EQ(read_text(out / "b.png"), "taken");
    EXPECT_EQ(png_size(out / "a.png"), (Size{20, 15}));
}

// An image left as it is is planned as the copy that the run then makes (its size as
// shown: the fixture is turned by its EXIF orientation, which the copy keeps).
TEST_F(FoldersAndLists, DryRunPlansTheCopyOfAnImageLeftAsItIs) {
    const fs::path tagged = scratch / "in/tagged.jpg";
    fs::create_directories(tagged.parent_path());
    fs::copy_file(fs::path(PIXMERLE_FIXTURES_DIR) / "metadata" / "tagged.jpg", tagged);
    const fs::path large = source("in/large.png", 80, 60);
    // With --fit 40x40 and --no-enlarge, the 24x32 fixture already fits and is left as is, so it
    // is planned as a copy; the 80x60 PNG becomes 40x30. Both count as writes, hence plan_line(2,
    // 0, 0).
    const std::vector<std::string> arguments{
        "--fit", "40x40",    "--no-enlarge", "--metadata",    "keep",        "--colour",
        "keep",  "--output", out.string(),   tagged.string(), large.string()};
    std::vector<std::string> dry = arguments;
    dry.insert(dry.begin(), "--dry-run");
    const ProgramRun text = run_batch(scratch, dry);
    EXPECT_EQ(text.out, tagged.string() + " -> " + out.string() + "/tagged.jpg (24x32): " +
                            Text(texts::kPlanCopy) + "\n" + large.string() + " -> " + out.string() +
                            "/large.png (40x30): " + Text(texts::kPlanWrite) + "\n" +
                            plan_line(2, 0, 0))
        << text.err;
    // --json goes in front of --dry-run, so it is also a dry run.
    dry.insert(dry.begin(), "--json");
    write_text_file(scratch / "plan.json", run_batch(scratch, dry).out);
    EXPECT_EQ(shell("jq -r '.fate // .summary.write' plan.json").out, "copy\nwrite\n2\n");
    // The summary names the settings given, by the settings table's names.
    EXPECT_EQ(
        shell("jq -c 'select(.summary).settings | del(.output)' plan.json").out,
        "{\"fit\":\"40x40\",\"no-enlarge\":true,\"metadata\":\"keep\",\"colour\":\"keep\"}\n");

    EXPECT_EQ(run_batch(scratch, arguments).exit_code, 0);
    // The copy is the source byte for byte, metadata included.
    EXPECT_EQ(read_bytes(out / "tagged.jpg"), read_bytes(tagged));
    EXPECT_EQ(png_size(out / "large.png"), (Size{40, 30}));
}

// Under a size limit the plan gives the rule's size as the most an output takes: the run
// may write it smaller.
TEST_F(FoldersAndLists, DryRunUnderASizeLimitPlansTheRulesSizeAsAtMost) {
    const fs::path large = source("in/large.png", 80, 60);
    // 80x60 at 50 percent is 40x30; under --max-size 2K the plan marks that size with the at-most
    // text, since the run may still make it smaller.
    std::vector<std::string> dry{"--dry-run", "--percent", "50",         "--max-size",
                                 "2K",        "--output",  out.string(), large.string()};
    EXPECT_EQ(run_batch(scratch, dry).out,
              large.string() + " -> " + out.string() + "/large.png (" + Text(texts::kPlanAtMost) +
                  "40x30): " + Text(texts::kPlanWrite) + "\n" + plan_line(1, 0, 0));
    dry.insert(dry.begin(), "--json");
    write_text_file(scratch / "plan.json", run_batch(scratch, dry).out);
    // select(.fate) keeps only the per-source lines, dropping the summary; @tsv joins the three
    // fields with tabs.
    EXPECT_EQ(shell("jq -r 'select(.fate) | [.width, .height, .at_most] | @tsv' plan.json").out,
              "40\t30\ttrue\n");
}

TEST_F(FoldersAndLists, FilesFromAListFileOrStandardInput) {
    source("in/a.png");
    source("in/b c.png");
    source("tree/sub/d.png");
    // The empty third line is passed over, "b c.png" keeps its space, and "tree" is listed as a
    // folder.
    write_text_file(scratch / "lines.txt", "in/a.png\nin/b c.png\n\ntree\n");
    // The length is given because the literal holds NULs that would otherwise end it early: 9
    // bytes for "in/a.png", 11 for "in/b c.png" and 5 for "tree", each with its NUL, make 25.
    write_text_file(scratch / "nul.txt", std::string("in/a.png\0in/b c.png\0tree\0", 25));
    // The quoted program path is fixed when the test is built; "out" and the list names are
    // relative to the scratch folder the shell starts in.
    const std::string base = "\"" PIXMERLE_BATCH_EXE "\" --percent 50 --output out ";
    struct Case {
        const char* name;
        std::string command;
    };
    const Case cases[] = {
        {"lines", base + "--files-from lines.txt"},
        {"nul", base + "--files-from nul.txt -0"},
        {"stdin", "find in tree -name '*.png' -print0 | sort -z | " + base + "--files-from - -0"},
    };
    for (const Case& c : cases) {
        fs::remove_all(out);
        const ProgramRun run = shell(c.command);
        EXPECT_EQ(run.exit_code, 0) << c.name << run.err;
        // Three names in each case: a.png, "b c.png" and either d.png or the tree folder.
        EXPECT_EQ(names_in(out).size(), 3u) << c.name;
        EXPECT_TRUE(fs::exists(out / "a.png")) << c.name;
        EXPECT_TRUE(fs::exists(out / "b c.png")) << c.name;
    }
    // The last case run was stdin, whose list names d.png itself.
    EXPECT_TRUE(fs::exists(out / "d.png"));  // listed one by one: flat
    fs::remove_all(out);
    EXPECT_EQ(shell(base + "--files-from lines.txt").exit_code, 0);
    EXPECT_TRUE(fs::exists(out / "tree/sub/d.png"));  // listed as a folder: its tree kept

    // A missing file in the list is an error that names it; --keep-going does the rest.
    write_text_file(scratch / "missing.txt", "in/a.png\nin/gone.png\nin/b c.png\n");
    fs::remove_all(out);
    // One job makes the sources run in list order, so the failure at gone.png comes before "b
    // c.png" is reached and that output is never made.
    const ProgramRun stops = shell(base + "--jobs 1 --files-from missing.txt");
    EXPECT_EQ(stops.exit_code, 1);
    EXPECT_NE(stops.err.find("gone.png"), std::string::npos) << stops.err;
    EXPECT_FALSE(fs::exists(out / "b c.png"));
    // out is not cleared, so a.png from the previous run may already be there; with --keep-going
    // "b c.png" is written, and the missing entry still makes the exit code 1.
    const ProgramRun goes_on = shell(base + "--keep-going --files-from missing.txt");
    EXPECT_EQ(goes_on.exit_code, 1);
    EXPECT_NE(goes_on.err.find("gone.png"), std::string::npos) << goes_on.err;
    EXPECT_TRUE(fs::exists(out / "b c.png"));

    const ProgramRun no_list = shell(base + "--files-from nowhere.txt");
    EXPECT_EQ(no_list.exit_code, 1);
    EXPECT_NE(no_list.err.find("Cannot read the list \"nowhere.txt\""), std::string::npos);

    // A folder given as the list is refused with a hint to give it without --files-from.
    const ProgramRun folder_list = shell(base + "--files-from tree");
    EXPECT_EQ(folder_list.exit_code, 1);
    // stderr is compared in full, error prefix and trailing newline included.
    EXPECT_EQ(folder_list.err,
              "错误：Cannot read the list \"tree\". It is a folder: give it without "
              "--files-from to resize its images\n");
}

// A list entry that no path can be stops the read before anything is written: the error
// names the list and the entry; an endless line or an endless run of NULs ends too (the
// timeout only keeps a fault from hanging the suite).
TEST_F(FoldersAndLists, AListEntryNoPathCanBeStopsTheRunNamingIt) {
    source("in/a.png");
    // 36 bytes: "in/a.png" and a newline (9), "in/a.png" and a NUL (9), then "/../../escape.png"
    // and a newline (18). Read by lines, the second line holds the NUL, so the read stops before
    // the escaping entry.
    write_text_file(scratch / "nul.txt",
                    std::string("in/a.png\nin/a.png\0/../../escape.png\n", 36));
    write_text_file(scratch / "long.txt", "in/a.png\n\n" + std::string(PATH_MAX, 'a') + "\n");
    // 19 bytes: "in/a.png" and its NUL (9), a lone NUL (1), "in/a.png" and its NUL (9); read with
    // -0, the second name is empty.
    write_text_file(scratch / "empty.txt", std::string("in/a.png\0\0in/a.png\0", 19));
    const std::string base =
        "timeout 20 \"" PIXMERLE_BATCH_EXE "\" --percent 50 --output out --files-from ";
    struct Case {
        const char* command;
        const char* error;
    };
    const Case cases[] = {
        {"nul.txt", "Cannot read the list \"nul.txt\". Line 2 holds a NUL byte"},
        {"long.txt", "Cannot read the list \"long.txt\". Line 3 is longer than the system's "
                     "path limit (4095 bytes)"},
        {"empty.txt -0", "Cannot read the list \"empty.txt\". Name 2 is empty"},
        {"/dev/zero", "Cannot read the list \"/dev/zero\". Line 1 holds a NUL byte"},
        {"/dev/zero -0", "Cannot read the list \"/dev/zero\". Name 1 is empty"},
        {"- < /dev/zero -0", "Cannot read the list \"-\". Name 1 is empty"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = shell(base + c.command);
        EXPECT_EQ(run.exit_code, 1) << c.command << run.err;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << c.command << run.err;
        // No output folder at all: a bad list stops the run before anything is written.
        EXPECT_FALSE(fs::exists(out)) << c.command;
    }
    // tr turns the endless NULs into "a", so standard input is one line that never ends, and the
    // read stops once it passes the length limit.
    const ProgramRun endless = shell("tr '\\0' a < /dev/zero | " + base + "-");
    EXPECT_EQ(endless.exit_code, 1) << endless.err;
    EXPECT_NE(endless.err.find("Line 1 is longer than"), std::string::npos) << endless.err;
}

// An option that only some formats read counts the formats of a folder's or a list's files.
TEST_F(FoldersAndLists, FormatOptionsMeetTheFilesOfFoldersAndLists) {
    // --quality is accepted when the folder's or the list's files give at least one format it
    // applies to; photos holds a JPG, drawings only a PNG.
    fs::create_directories(scratch / "photos");
    fs::copy_file(fs::path(PIXMERLE_FIXTURES_DIR) / "colour" / "untagged.jpg",
                  scratch / "photos/small.jpg");
    source("drawings/a.png");
    const std::string base = "\"" PIXMERLE_BATCH_EXE "\" --width 10 --output out --quality 50 ";

    // A folder source keeps its name under out, a listed file is written flat.
    const ProgramRun folder = shell(base + "photos");
    EXPECT_EQ(folder.exit_code, 0) << folder.err;
    EXPECT_TRUE(fs::exists(out / "photos/small.jpg"));
    fs::remove_all(out);
    // echo gives one newline-ended line, the default list form.
    const ProgramRun list = shell("echo photos/small.jpg | " + base + "--files-from -");
    EXPECT_EQ(list.exit_code, 0) << list.err;
    EXPECT_TRUE(fs::exists(out / "small.jpg"));

    fs::remove_all(out);
    const testing::LangAlone lang_alone;
    const testing::EnvironmentOverride english("LANG", "en_US.UTF-8");
    const ProgramRun refused = shell(base + "drawings");
    EXPECT_EQ(refused.exit_code, 2);
    EXPECT_NE(refused.err.find("--quality applies to JPG, WebP, HEIC or AVIF outputs, and this "
                               "run writes none"),
              std::string::npos)
        << refused.err;
    // A refused option is a usage error (2), found before any output folder is made.
    EXPECT_FALSE(fs::exists(out));
}

// The README's way to spread a job over processes: GNU parallel hands each process a share
// of the names; whole outputs and skipped names make a second pass harmless.
TEST_F(FoldersAndLists, GnuParallelSpreadsAJobOverProcesses) {
    // i % 3 spreads the twelve sources over d0, d1 and d2; the file names 0.png to 11.png stay
    // distinct, so the flat outputs cannot clash.
    for (int i = 0; i < 12; ++i)
        source("src/d" + std::to_string(i % 3) + "/" + std::to_string(i) + ".png");
    // -X packs as many names as fit into each invocation, and -j 3 runs up to three at once, each
    // process getting only its share.
    const std::string command =
        "find src -type f -print0 | parallel -0 -j 3 -X \"" PIXMERLE_BATCH_EXE
        "\" --quiet --long-edge 10 --output out";
    const ProgramRun first = shell(command);
    ASSERT_EQ(first.exit_code, 0) << first.err;
    EXPECT_EQ(names_in(out).size(), 12u);
    const ProgramRun again = shell(command);
    EXPECT_EQ(again.exit_code, 0) << again.err;
    // Every output name is taken on the second pass, so each process skips all its names and
    // reports zero changed, still with exit code 0.
    EXPECT_NE(again.out.find("已成功修改 0 张"), std::string::npos) << again.out;
    EXPECT_EQ(names_in(out).size(), 12u);
    // The default 40x30 source has its long edge set to 10; the short edge, 30 x 10 / 40 = 7.5,
    // comes out as 7.
    EXPECT_EQ(png_size(out / "7.png"), (Size{10, 7}));
}

}  // namespace
}  // namespace pixmerle
