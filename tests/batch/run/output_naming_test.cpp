// Output names by pattern, numbered names for taken ones, and trees kept under the output
// folder: the naming rules alone, then whole runs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>

#include "base/error.h"
#include "batch/run/batch_run.h"
#include "batch/run/output_name.h"
#include "batch/run/output_path.h"
#include "batch/sample_files.h"
#include "platform/file_publish.h"

namespace pixmerle {
namespace {

using namespace testing_files;
using testing::ScratchFolder;
namespace fs = std::filesystem;

TEST(NamePattern, TokensAndTheExtensionRule) {
    struct Case {
        const char* pattern;
        const char* source;
        std::optional<ImageFormat> chosen;
        const char* name;
    };
    const NameFields fields{.size = PixelSize{1920, 1440}, .row = 7, .rows = 120, .rule = "50%"};
    const Case cases[] = {
        {"{name}", "IMG_0001.JPG", std::nullopt, "IMG_0001.JPG"},
        {"{name}_{width}x{height}", "IMG_0001.jpg", std::nullopt, "IMG_0001_1920x1440.jpg"},
        {"{n}-{name}", "a.b.png", std::nullopt, "007-a.b.png"},
        {"{name}@{rule}", "x.HEIC", ImageFormat::Jpeg, "x@50%.jpg"},
        {"{name}.small.{ext}", "x.png", std::nullopt, "x.small.png"},
        {"{ext}-{name}", "x.png", ImageFormat::Webp, "webp-x"},  // {ext} given: nothing added
        {"thumb", "photo", std::nullopt, "thumb"},               // no extension to add
        {"{name}", ".png", std::nullopt, ".png"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(pattern_problem(c.pattern)) << c.pattern;
        EXPECT_EQ(output_file_name(c.source, c.chosen, c.pattern, fields), c.name) << c.pattern;
    }
    // Without the size (before the header is read) the size tokens stay as written.
    EXPECT_EQ(output_file_name("a.png", std::nullopt, "{name}_{width}", {}), "a_{width}.png");
    EXPECT_TRUE(pattern_uses_size("{name}_{height}"));
    EXPECT_FALSE(pattern_uses_size("{name}_{n}_{rule}"));
}

TEST(NamePattern, PhotoTokensTheirFormatsAndFallbacks) {
    PhotoFacts photo{.make = "Canon", .model = "Canon EOS R5"};
    photo.taken = {.tm_sec = 5, .tm_min = 30, .tm_hour = 14, .tm_mday = 8, .tm_mon = 0,
                   .tm_year = 124, .tm_wday = 1, .tm_yday = 7};
    const NameFields fields{.row = 7, .rows = 120, .photo = &photo};
    const std::pair<const char*, const char*> cases[] = {
        {"{date}_{time}", "2024-01-08_14-30-05.jpg"},
        {"{date:%Y%m%d}-{time:%H%M}", "20240108-1430.jpg"},
        {"{date:%y.%j}", "24.008.jpg"},
        {"{camera}_{n:4}", "Canon_EOS_R5_0007.jpg"},
        {"{n:1}-{n}", "7-007.jpg"},
        {"{folder}-{name}", "DCIM-a.jpg"},
    };
    for (const auto& [pattern, name] : cases) {
        EXPECT_FALSE(pattern_problem(pattern)) << pattern;
        EXPECT_EQ(output_file_name("/card/DCIM/a.jpg", std::nullopt, pattern, fields), name);
    }
    EXPECT_EQ(output_file_name("/a.jpg", std::nullopt, "{folder}", {}), "root.jpg");
    // Before the header is read, the photo's tokens stay as written.
    EXPECT_EQ(output_file_name("a.jpg", std::nullopt, "{date:%Y}{camera}", {}),
              "{date:%Y}{camera}.jpg");
    EXPECT_TRUE(pattern_uses_photo("{name}_{time}"));
    EXPECT_FALSE(pattern_uses_photo("{name}_{folder}_{n:3}"));

    const std::tuple<const char*, const char*, const char*> cameras[] = {
        {"NIKON CORPORATION", "NIKON Z 6", "NIKON_CORPORATION_NIKON_Z_6"},
        {"", " EOS/R:5* ", "EOS_R_5"},
        {"Huawei", "", "Huawei"},
        {"", "", "unknown-camera"},
        {"..", "??", "unknown-camera"},
        {"Sony", "ILCE-7M4", "Sony_ILCE-7M4"},
    };
    for (const auto& [make, model, name] : cameras) EXPECT_EQ(camera_name(make, model), name);
}

TEST(NamePattern, PatternsThatCannotNameAFileAreRefused) {
    const std::pair<const char*, PatternProblem> cases[] = {
        {"", PatternProblem::Empty},
        {"a/{name}", PatternProblem::Separator},
        {"../{name}", PatternProblem::Separator},
        {"{name}..x", PatternProblem::ParentFolder},
        {"a\tb", PatternProblem::Control},
        {"{name}\n", PatternProblem::Control},
        {"{size}", PatternProblem::UnknownToken},
        {"{name:x}", PatternProblem::UnknownToken},
        {"{n:0}", PatternProblem::UnknownToken},
        {"{n:13}", PatternProblem::UnknownToken},
        {"{n:4x}", PatternProblem::UnknownToken},
        {"{date:}", PatternProblem::UnknownToken},
        {"{date:%D}", PatternProblem::UnknownToken},
        {"{time:%H%}", PatternProblem::UnknownToken},
        {"{name", PatternProblem::UnclosedBrace},
        {"name}", PatternProblem::UnclosedBrace},
    };
    for (const auto& [pattern, problem] : cases) EXPECT_EQ(pattern_problem(pattern), problem);
    // A pattern that is fine may still give no plain name for a source.
    EXPECT_THROW(output_file_name("x", std::nullopt, "{ext}", {}), Error);
    EXPECT_THROW(output_file_name("Trip/", std::nullopt, "{name}", {}), Error);
}

// The output path is the folder text, the subfolder and the name, and a path of all its
// parts (what lexically_relative and iteration see, which the window's tooltip uses).
TEST(OutputPath, HoldsEveryPartOfItsSubfolder) {
    const fs::path output = output_path_in("/o", "DCIM/101CANON", "a.png");
    EXPECT_EQ(output.native(), "/o/DCIM/101CANON/a.png");
    EXPECT_EQ(output.lexically_relative("/o"), "DCIM/101CANON/a.png");
    EXPECT_EQ(output_path_in("o/", "", "a.png").native(), "o//a.png");
}

TEST(NamePattern, NumbersGoBeforeTheExtension) {
    EXPECT_EQ(numbered_name("IMG_0001.jpg", 2), "IMG_0001 (2).jpg");
    EXPECT_EQ(numbered_name("a.b.png", 10), "a.b (10).png");
    EXPECT_EQ(numbered_name("photo", 3), "photo (3)");
    EXPECT_EQ(numbered_name(".png", 2), ".png (2)");
}

// Each row's settled output and fate.
class Outcomes : public BatchRunListener {
  public:
    void named(std::size_t index, const fs::path& output, std::optional<PixelSize> size) override {
        const std::lock_guard lock(mutex_);
        outputs[index] = output;
        if (size) sizes[index] = {size->width, size->height};
    }
    void written(std::size_t index) override { tell(index, "written"); }
    void planned(std::size_t index, PlannedOutput output) override {
        tell(index, output == PlannedOutput::Copy ? "planned copy" : "planned");
    }
    void skipped(std::size_t index, SkipReason reason, std::size_t) override {
        tell(index, reason == SkipReason::OutputExists ? "exists" : "same name");
    }
    void failed(std::size_t index, const std::string& message) override {
        tell(index, "failed: " + message);
    }

    std::map<std::size_t, fs::path> outputs;
    std::map<std::size_t, std::pair<int, int>> sizes;  // as named, when known
    std::map<std::size_t, std::string> fates;

  private:
    void tell(std::size_t index, std::string fate) {
        const std::lock_guard lock(mutex_);
        fates[index] = std::move(fate);
    }
    std::mutex mutex_;
};

class TreeRun : public ::testing::Test {
  protected:
    ScratchFolder scratch;
    fs::path out = scratch.make_folder("out");

    fs::path source(const fs::path& name, int width = 40, int height = 30) {
        return make_gradient_source(scratch / name, width, height);
    }

    BatchRequest request(std::vector<fs::path> sources, std::vector<fs::path> subfolders) {
        BatchRequest request{.sources = std::move(sources),
                             .output_dir_text = out.string(),
                             .rule = {ResizeMode::Percent, "50", "50"},
                             .jobs = 2,
                             .subfolders = std::move(subfolders)};
        return request;
    }
};

TEST_F(TreeRun, SameNamesInDifferentFoldersEachGoToTheirPlace) {
    BatchRequest tree =
        request({source("DCIM/100CANON/IMG_0001.png", 40, 30),
                 source("DCIM/101CANON/IMG_0001.png", 20, 10), source("DCIM/top.png", 8, 8)},
                {"DCIM/100CANON", "DCIM/101CANON", "DCIM"});
    Outcomes outcomes;
    const BatchRunOutcome outcome = run_batch(tree, outcomes);
    EXPECT_EQ(outcome.written, 3);
    using Size = std::pair<std::uint32_t, std::uint32_t>;
    EXPECT_EQ(png_size(out / "DCIM/100CANON/IMG_0001.png"), (Size{20, 15}));
    EXPECT_EQ(png_size(out / "DCIM/101CANON/IMG_0001.png"), (Size{10, 5}));
    EXPECT_EQ(png_size(out / "DCIM/top.png"), (Size{4, 4}));
    EXPECT_EQ(names_in(out), std::vector<std::string>{"DCIM"});

    // Again over the same tree: every name is taken, nothing is replaced.
    const BatchRunOutcome again = run_batch(tree, outcomes);
    EXPECT_EQ(again.written, 0);
    EXPECT_EQ(again.skipped, 3);
}

TEST_F(TreeRun, ASubfolderLinkedOutOfTheOutputFolderIsRefused) {
    const fs::path elsewhere = scratch.make_folder("elsewhere");
    fs::create_directory_symlink(elsewhere, out / "Trip");
    fs::create_directories(out / "inside");
    fs::create_directory_symlink(out / "inside", out / "Near");
    Outcomes outcomes;
    BatchRequest tree =
        request({source("Trip/a.png"), source("Trip/day1/b.png"), source("Near/c.png")},
                {"Trip", "Trip/day1", "Near"});
    tree.keep_going = true;
    const BatchRunOutcome outcome = run_batch(tree, outcomes);
    EXPECT_EQ(outcome.failed, 2);
    EXPECT_EQ(outcome.written, 1);  // a link that stays inside is a folder like any other
    EXPECT_NE(outcomes.fates[0].find("leads out of the output folder"), std::string::npos)
        << outcomes.fates[0];
    EXPECT_TRUE(fs::is_empty(elsewhere));
    EXPECT_TRUE(fs::exists(out / "inside/c.png"));
}

// Swaps the output's subfolder for a link out of the output folder the first time a row
// reports progress: after the run opened the folder, before its output is linked.
class SwapsTheSubfolderMidway final : public Outcomes {
  public:
    SwapsTheSubfolderMidway(fs::path subfolder, fs::path elsewhere)
        : subfolder_(std::move(subfolder)), elsewhere_(std::move(elsewhere)) {}
    void progress(std::size_t, double) override {
        if (swapped_) return;
        swapped_ = true;
        fs::rename(subfolder_, subfolder_.string() + ".real");
        fs::create_directory_symlink(elsewhere_, subfolder_);
    }
    bool swapped_ = false;

  private:
    fs::path subfolder_;
    fs::path elsewhere_;
};

// A subfolder swapped for a link out of the output folder while its image is made: the
// output still lands in the folder the run opened, never where the link leads, whether the
// PNG is drawn while written (two jobs) or not, or a whole-file writer makes it.
TEST_F(TreeRun, ASubfolderSwappedForALinkWhileTheImageIsMadeKeepsItsOutput) {
    const struct {
        int jobs;
        std::optional<ImageFormat> format;
        const char* name;
    } cases[] = {{1, std::nullopt, "a.png"},
                 {2, std::nullopt, "a.png"},
                 {1, ImageFormat::Jpeg, "a.jpg"},
                 {1, ImageFormat::Webp, "a.webp"}};
    const fs::path elsewhere = scratch.make_folder("elsewhere");
    for (const auto& c : cases) {
        fs::remove_all(out / "Trip");
        BatchRequest tree = request({source("Trip/sub/a.png", 600, 400)}, {"Trip/sub"});
        tree.jobs = c.jobs;
        tree.image.output_format = c.format;
        fs::create_directories(out / "Trip/sub");
        SwapsTheSubfolderMidway outcomes(out / "Trip/sub", elsewhere);
        const BatchRunOutcome outcome = run_batch(tree, outcomes);
        EXPECT_TRUE(outcomes.swapped_) << c.name;
        EXPECT_EQ(outcome.written, 1) << c.name << " " << outcomes.fates[0];
        EXPECT_TRUE(fs::is_empty(elsewhere)) << c.name;
        EXPECT_EQ(names_in(out / "Trip/sub.real"), std::vector<std::string>{c.name});
    }
}

// A subfolder that is a link to itself, or to nothing, is said as what it is.
TEST_F(TreeRun, ALinkToItselfOrToNothingIsSaidAsWhatItIs) {
    fs::create_directory_symlink("Loop", out / "Loop");
    fs::create_directory_symlink("missing", out / "Gone");
    BatchRequest tree = request({source("Loop/a.png"), source("Gone/b.png")}, {"Loop", "Gone"});
    tree.keep_going = true;
    for (const bool dry_run : {true, false}) {
        tree.dry_run = dry_run;
        Outcomes outcomes;
        EXPECT_EQ(run_batch(tree, outcomes).failed, 2);
        EXPECT_EQ(outcomes.fates[0], "failed: Cannot use folder \"" + (out / "Loop").string() +
                                         "\". It is a link that leads to itself.");
        EXPECT_EQ(outcomes.fates[1], "failed: Cannot use folder \"" + (out / "Gone").string() +
                                         "\". It is a link to nothing: its target does not exist.");
    }
}

// The plan fails what the run would: an output "folder" that is a file, and a name longer
// than the file system takes, found before any image is read.
TEST_F(TreeRun, APlanFailsAnOutputThatIsAFileAndANameTooLong) {
    write_text_file(scratch / "a-file", "x");
    BatchRequest into_file = request({source("a.png")}, {});
    into_file.output_dir_text = (scratch / "a-file").string();
    into_file.dry_run = true;
    Outcomes plan;
    EXPECT_EQ(run_batch(into_file, plan).failed, 1);
    EXPECT_EQ(plan.fates[0], "failed: Cannot use folder \"" + (scratch / "a-file").string() +
                                 "\". It is not a folder.");

    const std::string long_name = std::string(240, 'x') + ".png";
    BatchRequest long_one = request({source(long_name)}, {});
    long_one.image.naming.pattern = "{name}-resized-{rule}";
    for (const bool dry_run : {true, false}) {
        long_one.dry_run = dry_run;
        Outcomes outcomes;
        EXPECT_EQ(run_batch(long_one, outcomes).failed, 1);
        const std::string output = std::string(240, 'x') + "-resized-50%.png";
        EXPECT_EQ(outcomes.fates[0], "failed: The output name \"" + output +
                                         "\" is longer than the file system allows (" +
                                         std::to_string(output.size()) + " bytes; at most 255)");
    }
    EXPECT_TRUE(names_in(out).empty());
}

// The plan fails an image whose folder (or the deepest part of it that exists) takes no
// new files; one whose output folder does not exist yet is planned, as the run creates it.
// In a child that is not root, for whom a folder without write permission is one.
TEST_F(TreeRun, APlanFailsAFolderThatTakesNoFiles) {
    fs::permissions(scratch.path(), fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
    BatchRequest plan = request({source("a.png"), source("Trip/b.png")}, {"", "Trip"});
    plan.dry_run = true;
    fs::permissions(out, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
    const std::string refused =
        "failed: Cannot use folder \"" + out.string() + "\". Permission denied";
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(3);
            Outcomes outcomes;
            run_batch(plan, outcomes);
            BatchRequest missing = plan;
            missing.output_dir_text = (out / "not-yet").string();
            Outcomes planned;
            run_batch(missing, planned);
            const bool right = outcomes.fates[0] == refused && outcomes.fates[1] == refused &&
                               planned.fates[0] == "planned" && planned.fates[1] == "planned";
            std::_Exit(right ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    fs::permissions(out, fs::perms::owner_all);
}

TEST_F(TreeRun, PatternNamesAndNumberedNamesNeverReplace) {
    write_text_file(out / "a_20x15.png", "keep");
    write_text_file(out / "a_20x15 (2).png", "keep too");
    BatchRequest run = request({source("x/a.png"), source("y/a.png"), source("z/b.png", 8, 8)}, {});
    run.image.naming = {"{name}_{width}x{height}", IfExists::Number};
    Outcomes outcomes;
    EXPECT_EQ(run_batch(run, outcomes).written, 3);
    EXPECT_EQ(names_in(out),
              (std::vector<std::string>{"a_20x15 (2).png", "a_20x15 (3).png", "a_20x15 (4).png",
                                        "a_20x15.png", "b_4x4.png"}));
    EXPECT_EQ(read_bytes(out / "a_20x15.png"), (Bytes{'k', 'e', 'e', 'p'}));
    EXPECT_EQ(outcomes.outputs[1], out / "a_20x15 (4).png");  // in list order
}

// Two runs at once into one folder: every output gets a name of its own, none replaced.
TEST_F(TreeRun, TwoRunsNumberingTheSameNamesNeverShareOne) {
    std::vector<fs::path> sources;
    for (int i = 0; i < 6; ++i) sources.push_back(source("in/" + std::to_string(i) + ".png", 8, 8));
    BatchRequest run = request(sources, {});
    run.image.naming.if_exists = IfExists::Number;
    run.jobs = 3;
    Outcomes first;
    Outcomes second;
    BatchRunOutcome a;
    BatchRunOutcome b;
    {
        std::jthread one([&] { a = run_batch(run, first); });
        std::jthread two([&] { b = run_batch(run, second); });
    }
    EXPECT_EQ(a.written + b.written, 12);
    EXPECT_EQ(names_in(out).size(), 12u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(fs::exists(out / (std::to_string(i) + ".png")));
        EXPECT_TRUE(fs::exists(out / (std::to_string(i) + " (2).png")));
    }
}

// Takes each row's settled name the moment the run tells it, as another process would
// between the settling and the linking; keeps every name told.
class TakesSettledNames final : public Outcomes {
  public:
    void named(std::size_t index, const fs::path& output, std::optional<PixelSize> size) override {
        if (told[index].empty()) write_text_file(output, "taken meanwhile");
        told[index].push_back(output.filename().string());
        Outcomes::named(index, output, size);
    }
    std::map<std::size_t, std::vector<std::string>>
        told;  // the picker and publisher: never at once
};

// A name taken after it was settled: with number the output goes to the next free name, and
// the run tells that name, the one the file has; with skip it is skipped. Nothing replaced.
TEST_F(TreeRun, ANameTakenWhileTheImageIsMadeIsToldAsTheNameTheOutputGot) {
    using Told = std::map<std::size_t, std::vector<std::string>>;
    using Names = std::vector<std::string>;
    struct Case {
        IfExists if_exists;
        Told told;
        std::string fate;
        Names names;
    };
    const Case cases[] = {
        {IfExists::Skip, {{0, {"a.png"}}, {1, {"b.png"}}}, "exists", {"a.png", "b.png"}},
        {IfExists::Number,
         {{0, {"a.png", "a (2).png"}}, {1, {"b.png", "b (2).png"}}},
         "written",
         {"a (2).png", "a.png", "b (2).png", "b.png"}},
    };
    BatchRequest run = request({source("a.png"), source("b.png")}, {});
    for (const Case& c : cases) {
        for (const std::string& name : names_in(out)) fs::remove(out / name);
        run.image.naming.if_exists = c.if_exists;
        TakesSettledNames outcomes;
        run_batch(run, outcomes);
        EXPECT_EQ(outcomes.told, c.told);
        EXPECT_EQ(outcomes.fates, (std::map<std::size_t, std::string>{{0, c.fate}, {1, c.fate}}));
        EXPECT_EQ(names_in(out), c.names);
        const Bytes intruder = read_bytes(out / "a.png");
        EXPECT_EQ(std::string(intruder.begin(), intruder.end()), "taken meanwhile");
    }
    // The last case's output: the image under the next free name.
    EXPECT_EQ(png_size(out / "a (2).png"), (std::pair<std::uint32_t, std::uint32_t>{20, 15}));
}

// A plan settles every name and fate as the run does, and writes nothing.
TEST_F(TreeRun, DryRunPlansWhatTheRunThenDoes) {
    write_text_file(out / "b.png", "taken");
    write_text_file(scratch / "broken.png", "not an image");
    BatchRequest run = request({source("a.png"), source("b.png"), source("x/a.png"),
                                scratch / "broken.png", source("t/c.png")},
                               {"", "", "", "", "t"});
    run.keep_going = true;
    for (const IfExists if_exists : {IfExists::Skip, IfExists::Number}) {
        fs::remove_all(out / "t");
        for (const char* name : {"a.png", "a (2).png", "b (2).png", "t"}) fs::remove(out / name);
        run.image.naming.if_exists = if_exists;
        run.dry_run = true;
        Outcomes plan;
        const BatchRunOutcome planned = run_batch(run, plan);
        EXPECT_EQ(names_in(out), std::vector<std::string>{"b.png"});
        run.dry_run = false;
        Outcomes done;
        const BatchRunOutcome ran = run_batch(run, done);
        EXPECT_EQ(plan.outputs, done.outputs);
        for (auto& [index, fate] : plan.fates)
            if (fate == "planned") fate = "written";
        EXPECT_EQ(plan.fates, done.fates);
        EXPECT_EQ(planned.written, ran.written);
        EXPECT_EQ(planned.skipped, ran.skipped);
        EXPECT_EQ(planned.failed, 1);
    }
    EXPECT_TRUE(fs::exists(out / "t/c.png"));
}

// Never-enlarge writes a small image at its own size (redrawn: its metadata and colours are
// not kept, so it is not copied), so the plan gives it as a write of that size, as the run
// then does.
TEST_F(TreeRun, DryRunPlansANeverEnlargedImageAsAWriteAtItsOwnSize) {
    BatchRequest run = request({source("small.png", 40, 30), source("large.png", 200, 100)}, {});
    run.rule = {ResizeMode::ByOneSide, "80", "", ChosenSide::Width, true};
    run.dry_run = true;
    Outcomes plan;
    run_batch(run, plan);
    EXPECT_EQ(plan.fates, (std::map<std::size_t, std::string>{{0, "planned"}, {1, "planned"}}));
    EXPECT_EQ(plan.sizes,
              (std::map<std::size_t, std::pair<int, int>>{{0, {40, 30}}, {1, {80, 40}}}));
    run.dry_run = false;
    Outcomes done;
    EXPECT_EQ(run_batch(run, done).written, 2);
    using Size = std::pair<std::uint32_t, std::uint32_t>;
    EXPECT_EQ(png_size(out / "small.png"), (Size{40, 30}));
    EXPECT_EQ(png_size(out / "large.png"), (Size{80, 40}));
}

// What a killed run left unpublished in a subfolder of the tree goes with the next run
// there, as in the output folder itself; the user's files stay.
TEST_F(TreeRun, TemporariesAKilledRunLeftInASubfolderAreRemoved) {
    fs::create_directories(out / "Trip/day1");
    write_text_file(out / "Trip/day1/.notes.pixmerle-backup", "user text");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PublishingFile left(out / "Trip/day1/a.png", PublishMode::NeverReplace, {},
                            TemporaryKind::Hidden);
        left.write("partial", 7);
        ::raise(SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(names_in(out / "Trip/day1").size(), 3u);  // the file, its journal, the user's

    Outcomes outcomes;
    EXPECT_EQ(run_batch(request({source("Trip/day1/b.png")}, {"Trip/day1"}), outcomes).written, 1);
    EXPECT_EQ(names_in(out / "Trip/day1"),
              (std::vector<std::string>{".notes.pixmerle-backup", "b.png"}));
}

}  // namespace
}  // namespace pixmerle
