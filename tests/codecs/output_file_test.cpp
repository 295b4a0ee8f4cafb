/*
 * Tests OutputFile, which keeps written bytes in an unnamed or hidden temporary file and gives
 * them the target name only on publish. Publishing never replaces a file already at that name. It
 * then runs every registered codec's writer through the same promises: a missing folder raises
 * "Cannot create file" after that writer's prefix, an existing file is left alone, a full file is
 * written, and stopped work leaves nothing. ScratchFolder gives each test an empty folder, and
 * names_in checks that no stray or temporary name is left in it.
 */
#include "codecs/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <stop_token>
#include <string>

#include "base/error.h"
#include "batch/sample_files.h"
#include "codecs/registry.h"
#include "codecs/writer_fixtures.h"

namespace pixmerle {
namespace {

using testing::ScratchFolder;
using testing_files::names_in;
using testing_files::read_bytes;

// Returns the message of a thrown Error, or "(no error)" so that a missing throw fails the
// comparison visibly; exceptions of other types pass out of the helper and fail the test.
std::string error_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& error) {
        return error.what();
    }
    return "(no error)";
}

const std::vector<std::uint8_t> kBytes = {1, 2, 3, 4, 5};

// Once a termination signal has discarded the unpublished files, an output that needs a
// hidden temporary file (a file system without unnamed ones) is stopped work, started or
// named, never a failure ("Operation canceled") said as the image's. In a child: the
// discard lasts for the rest of the process.
TEST(OutputFile, AProcessEndingOnASignalStopsOutputsWithoutFailingThem) {
    ScratchFolder folder;
    // True only for WorkStopped; any other exception, or none at all, gives false, so an ordinary
    // failure cannot pass for a stop.
    const auto stopped = [](const std::function<void()>& action) {
        try {
            action();
        } catch (const WorkStopped&) {
            return true;
        } catch (...) {
        }
        return false;
    };
    // The block runs in a child process, and std::_Exit ends it without destructors; exit code 0
    // means both outputs stopped and the folder holds no file at all.
    EXPECT_EXIT(
        {
            OutputFile started(folder / "a.bin", ImageWork::unwatched(), TemporaryKind::Hidden);
            started.write(kBytes);
            discard_unpublished_files();
            const bool named_stops = stopped([&] { started.sync_and_link(); });
            const bool start_stops = stopped([&] {
                // A temporary that is built and destroyed at once, so it is the constructor itself
                // that must throw WorkStopped.
                OutputFile(folder / "b.bin", ImageWork::unwatched(), TemporaryKind::Hidden);
            });
            std::_Exit(named_stops && start_stops && names_in(folder.path()).empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(OutputFile, AppearsAtItsNameOnlyWhenPublished) {
    ScratchFolder folder;
    const auto target = folder / "out.bin";
    {
        OutputFile output(target);
        output.write(kBytes);
        EXPECT_FALSE(std::filesystem::exists(target));
        // The bytes wait in an unnamed file: nothing in the folder shows them.
        EXPECT_TRUE(names_in(folder.path()).empty());
        // Publishing inside the scope means the destructor runs after publish, and the published
        // file must survive it, as the checks after the scope show.
        EXPECT_EQ(output.publish(), WriteResult::Written);
    }
    EXPECT_EQ(read_bytes(target), kBytes);
    EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"out.bin"});
}

// Destruction without publish must remove every trace, hidden temporary included.
TEST(OutputFile, UnpublishedOutputLeavesNothing) {
    ScratchFolder folder;
    {
        OutputFile output(folder / "out.bin");
        output.write(kBytes);
    }
    EXPECT_TRUE(names_in(folder.path()).empty());
}

TEST(OutputFile, NeverReplacesAFileThatAppearedMeanwhile) {
    ScratchFolder folder;
    const auto target = folder / "out.bin";
    OutputFile output(target);
    output.write(kBytes);
    // Another file takes the name between write and publish: publish reports AlreadyExists, keeps
    // that file's bytes, and drops its own temporary.
    testing_files::write_text_file(target, "theirs");
    EXPECT_EQ(output.publish(), WriteResult::AlreadyExists);
    EXPECT_EQ(read_bytes(target), (std::vector<std::uint8_t>{'t', 'h', 'e', 'i', 'r', 's'}));
    EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"out.bin"});
}

TEST(OutputFile, GetsTheUsualPermissionsAndCopesWithLongNames) {
    ScratchFolder folder;
    // 250 bytes: the hidden name must be shortened, and not inside a 3-byte character.
    std::string long_name(180, 'x');
    // Each pass appends one 3-byte character: 180 + 22 × 3 = 246 bytes, and ".png" brings the name
    // to 250.
    for (int i = 0; i < 22; ++i) long_name += "\xE5\x9B\xBE";
    const auto target = folder / (long_name + ".png");
    OutputFile output(target);
    output.write(kBytes);
    ASSERT_EQ(output.publish(), WriteResult::Written);
    // umask can only be read by setting it, so it is set to 0 and the old mask is restored at
    // once; with a mask of 022 the expected mode is 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST(OutputFile, MissingFolderNamesTheAbsolutePathAndTheReason) {
    ScratchFolder folder;
    const auto target = folder / "missing" / "out.bin";
    EXPECT_EQ(error_of([&] { OutputFile output(target); }),
              "Cannot create file \"" + target.string() + "\". No such file or directory");

    // From inside the folder, "missing/out.bin" points to the same target, and the message must
    // still show the absolute path; the working directory is restored before the comparison.
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    const std::string relative_error = error_of([] { OutputFile output("missing/out.bin"); });
    std::filesystem::current_path(cwd);
    EXPECT_EQ(relative_error,
              "Cannot create file \"" + target.string() + "\". No such file or directory");
}

// What every writer shares: its failures, the prefix it puts on them, and never replacing
// or leaving a partial file.
struct WriterCase {
    // Used as the suffix of each test's name and printed by PrintTo in failure messages.
    const char* name;
    ImageFormat format;
    // Text the writer puts before its messages; BMP's is empty.
    const char* error_prefix;
    WriteResult save(const Raster& raster, const std::filesystem::path& file) const {
        // Goes through the registry with default options, just as a caller picking a codec by
        // format would.
        return codec_for(format).write(raster, file, {});
    }
    friend void PrintTo(const WriterCase& writer, std::ostream* out) { *out << writer.name; }
};

class EveryWriter : public ::testing::TestWithParam<WriterCase> {};

TEST_P(EveryWriter, MissingFolderRaisesCannotCreateAndLeavesNothing) {
    ScratchFolder folder;
    // No extension: the writer must use the path exactly as given.
    const auto target = folder / "missing" / "out";
    const Raster raster = testing_rasters::gradient_raster(8, 8);
    EXPECT_EQ(error_of([&] { GetParam().save(raster, target); }),
              std::string(GetParam().error_prefix) + "Cannot create file \"" + target.string() +
                  "\". No such file or directory");
    // The writer must not create the missing folder or leave anything beside it.
    EXPECT_TRUE(names_in(folder.path()).empty());
}

TEST_P(EveryWriter, ExistingFileIsLeftAlone) {
    ScratchFolder folder;
    const auto target = folder / "out";
    testing_files::write_text_file(target, "x");
    const Raster raster = testing_rasters::gradient_raster(8, 8);
    // An existing file is reported as AlreadyExists, not thrown as an error.
    EXPECT_EQ(GetParam().save(raster, target), WriteResult::AlreadyExists);
    EXPECT_EQ(read_bytes(target), std::vector<std::uint8_t>{'x'});
    EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"out"});
}

TEST_P(EveryWriter, WritesACompleteFileAndNothingElse) {
    ScratchFolder folder;
    const Raster raster = testing_rasters::gradient_raster(8, 8);
    EXPECT_EQ(GetParam().save(raster, folder / "out"), WriteResult::Written);
    EXPECT_FALSE(read_bytes(folder / "out").empty());
    EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"out"});
}

// Asked to stop, every writer gives up, the ones whose encode is one library call once it
// returns: WorkStopped, and no file, hidden or not.
TEST_P(EveryWriter, StoppedWorkIsAbandonedAndLeavesNothing) {
    ScratchFolder folder;
    const Raster raster = testing_rasters::gradient_raster(8, 8);
    std::stop_source stop;
    // The stop is requested before write, so the token is already stopped when the writer first
    // checks it.
    stop.request_stop();
    const ImageWork work(stop.get_token(), {});
    WriterOptions options;
    // options.work points at a local, which stays alive for the whole write call.
    options.work = &work;
    EXPECT_THROW(codec_for(GetParam().format).write(raster, folder / "out", options), WorkStopped);
    EXPECT_TRUE(names_in(folder.path()).empty());
}

// One case per format; the name generator gives instances such as
// Writers/EveryWriter.ExistingFileIsLeftAlone/PNG.
INSTANTIATE_TEST_SUITE_P(Writers, EveryWriter,
                         ::testing::Values(WriterCase{"PNG", ImageFormat::Png, "错误："},
                                           WriterCase{"JPEG", ImageFormat::Jpeg, "错误："},
                                           WriterCase{"GIF", ImageFormat::Gif, "错误："},
                                           WriterCase{"BMP", ImageFormat::Bmp, ""},
                                           WriterCase{"WebP", ImageFormat::Webp, "错误："},
                                           WriterCase{"HEIC", ImageFormat::Heic, "错误："},
                                           WriterCase{"AVIF", ImageFormat::Avif, "错误："},
                                           WriterCase{"TIFF", ImageFormat::Tiff, "错误："}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pixmerle
