/*
 * Tests PublishingFile, which writes to a temporary file and then gives it its final name. The
 * temporary has no name (Automatic, where the file system allows it) or a hidden name recorded in
 * a journal (Hidden). Each test writes, calls finish and then publish. NeverReplace refuses a
 * taken name, or tries the names a NextName callback gives; ReplaceAtomically keeps the old file's
 * permission bits or sets the ones it is given. Files that are never published leave nothing
 * behind, and failures throw std::system_error. remove_stale_temporaries deletes what dead
 * processes left, and termination signals clean up and exit with 128 plus the signal number.
 */
#include "platform/file_publish.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "platform/scratch_folder.h"
#include "platform/termination_signals.h"

namespace pixmerle {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Tests loop over both kinds, so each publishing path runs with an unnamed and with a hidden
// temporary.
constexpr TemporaryKind kKinds[] = {TemporaryKind::Automatic, TemporaryKind::Hidden};

// Only labels failure messages with the kind under test.
const char* name_of(TemporaryKind kind) {
    return kind == TemporaryKind::Hidden ? "hidden" : "automatic";
}

unsigned permission_bits(const fs::path& file) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
    // The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file-type
    // bits.
    return info.st_mode & 07777;
}

// Runs the write, finish, publish sequence used throughout and returns publish's outcome.
PublishOutcome publish_text(const fs::path& file, const std::string& text, PublishMode mode,
                            TemporaryKind kind, std::optional<unsigned> permissions = {}) {
    PublishingFile published(file, mode, permissions, kind);
    published.write(text.data(), text.size());
    published.finish();
    return published.publish();
}

TEST(PublishingFile, NeverReplaceLeavesAnExistingNameAlone) {
    for (const TemporaryKind kind : kKinds) {
        ScratchFolder folder;
        EXPECT_EQ(publish_text(folder / "a.png", "first", PublishMode::NeverReplace, kind),
                  PublishOutcome::Published);
        // The second publish to the same name reports NameTaken, and the first file's text stays.
        EXPECT_EQ(publish_text(folder / "a.png", "second", PublishMode::NeverReplace, kind),
                  PublishOutcome::NameTaken);
        EXPECT_EQ(read_text(folder / "a.png"), "first") << name_of(kind);
        // The refused second file left no temporary behind.
        EXPECT_EQ(folder_listing(folder.path()), "a.png\n") << name_of(kind);
    }
}

TEST(PublishingFile, NeverReplaceMovesOnToTheFirstFreeNextName) {
    for (const TemporaryKind kind : kKinds) {
        ScratchFolder folder;
        for (const char* taken : {"a.png", "a1.png", "a2.png"})
            publish_text(folder / taken, taken, PublishMode::NeverReplace, kind);
        // The callback counts up: calls 1 to 4 give a1.png to a4.png, and later calls give an
        // empty path, which ends the search.
        int number = 0;
        const NextName next = [&](const fs::path& name) {
            // Each name offered to the callback must lie in the target's folder.
            EXPECT_EQ(name.parent_path(), folder.path());
            return ++number > 4 ? fs::path() : folder / ("a" + std::to_string(number) + ".png");
        };
        PublishingFile published(folder / "a.png", PublishMode::NeverReplace, {}, kind);
        published.write("new", 3);
        published.finish();
        // a.png, a1.png and a2.png are taken, so the third call's a3.png is the first free name
        // and is used.
        EXPECT_EQ(published.publish(next), PublishOutcome::Published) << name_of(kind);
        EXPECT_EQ(published.final_path(), folder / "a3.png");
        EXPECT_EQ(read_text(folder / "a3.png"), "new");
        EXPECT_EQ(read_text(folder / "a1.png"), "a1.png");
        EXPECT_EQ(folder_listing(folder.path()), "a.png\na1.png\na2.png\na3.png\n");

        // When every name it gives is taken, nothing is published and nothing remains.
        number = 0;
        PublishingFile refused(folder / "a.png", PublishMode::NeverReplace, {}, kind);
        // A file finished with nothing written can still be published.
        refused.finish();
        // This callback gives only a1 to a3, and all three are now taken, so the result is
        // NameTaken with no new file.
        EXPECT_EQ(refused.publish([&](const fs::path&) {
            return ++number > 3 ? fs::path() : folder / ("a" + std::to_string(number) + ".png");
        }),
                  PublishOutcome::NameTaken);
        EXPECT_EQ(folder_listing(folder.path()), "a.png\na1.png\na2.png\na3.png\n");
    }
}

TEST(PublishingFile, ReplaceAtomicallyKeepsOrSetsThePermissionBits) {
    for (const TemporaryKind kind : kKinds) {
        ScratchFolder folder;
        write_text(folder / "config.ini", "old");
        ASSERT_EQ(::chmod((folder / "config.ini").c_str(), 0640), 0);
        EXPECT_EQ(publish_text(folder / "config.ini", "new", PublishMode::ReplaceAtomically, kind),
                  PublishOutcome::Published);
        EXPECT_EQ(read_text(folder / "config.ini"), "new");
        // With no permissions given, the replacement keeps the old file's 0640.
        EXPECT_EQ(permission_bits(folder / "config.ini"), 0640u) << name_of(kind);

        publish_text(folder / "updater", "v1", PublishMode::ReplaceAtomically, kind, 0755);
        // Explicit permissions override the old file's 0755, so the result is 0700.
        publish_text(folder / "updater", "v2", PublishMode::ReplaceAtomically, kind, 0700);
        EXPECT_EQ(read_text(folder / "updater"), "v2");
        EXPECT_EQ(permission_bits(folder / "updater"), 0700u) << name_of(kind);
        // No temporary names are left after the replacements.
        EXPECT_EQ(folder_listing(folder.path()), "config.ini\nupdater\n") << name_of(kind);
    }
}

// Unpublished bytes never show: unnamed where the file system allows it, and a hidden
// file that goes with the object otherwise.
TEST(PublishingFile, NothingRemainsOfAFileThatIsNotPublished) {
    for (const TemporaryKind kind : kKinds) {
        ScratchFolder folder;
        {
            PublishingFile abandoned(folder / "a.png", PublishMode::NeverReplace, {}, kind);
            abandoned.write("partial", 7);
            // With Hidden the temporary has a name and appears in the listing; with Automatic it
            // is unnamed and the listing stays empty.
            EXPECT_EQ(abandoned.hidden(), kind == TemporaryKind::Hidden);
            EXPECT_EQ(folder_listing(folder.path()).empty(), !abandoned.hidden());
        }
        // Destroying the object at the closing brace removed the hidden file too.
        EXPECT_EQ(folder_listing(folder.path()), "") << name_of(kind);
    }
}

TEST(PublishingFile, FailureCarriesTheSystemsReasonAndLeavesNothing) {
    ScratchFolder folder;
    write_text(folder / "plain-file", "x");
    for (const TemporaryKind kind : kKinds) {
        for (const fs::path& impossible :
             {folder / "plain-file" / "a.png", folder / "gone" / "a.png"}) {
            try {
                PublishingFile file(impossible, PublishMode::NeverReplace, {}, kind);
                ADD_FAILURE() << "no error for " << impossible;
            } catch (const std::system_error& failure) {
                EXPECT_TRUE(failure.code() == std::errc::not_a_directory ||
                            failure.code() == std::errc::no_such_file_or_directory)
                    << failure.code().message();
            }
        }
    }
    // The failed constructions created nothing.
    EXPECT_EQ(folder_listing(folder.path()), "plain-file\n");
}

// Hidden files in `folder` left by a process killed while they were unpublished.
void leave_killed_run(const fs::path& folder) {
    // Only the forked child is killed. SIGKILL cannot be caught, so its hidden files and journal
    // stay as a crash would leave them.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PublishingFile first(folder / "a.png", PublishMode::NeverReplace, {},
                             TemporaryKind::Hidden);
        PublishingFile second(folder / "photo 1.jpg", PublishMode::NeverReplace, {},
                              TemporaryKind::Hidden);
        first.write("partial", 7);
        ::raise(SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Confirms the child died by the signal instead of exiting.
    ASSERT_TRUE(WIFSIGNALED(status));
}

std::size_t count_of_names(const fs::path& folder) {
    const std::string listing = folder_listing(folder);
    return static_cast<std::size_t>(std::count(listing.begin(), listing.end(), '\n'));
}

// What a killed run left goes, journal and all; what a live process holds stays, and so
// does every user file, however much its name looks like one of ours (a file of a
// journal's name that is not one included).
TEST(StaleTemporaries, OnlyFilesAJournalOfAGoneProcessRecordsAreRemoved) {
    ScratchFolder folder;
    leave_killed_run(folder.path());
    // Three names are expected: two hidden temporaries and their journal.
    ASSERT_EQ(count_of_names(folder.path()), 3u) << folder_listing(folder.path());
    const std::string user_files =
        ".a.pixmerle-ABCDEF\n.notes.pixmerle-backup\n.pixmerle-journal-Abc123\n"
        ".todo.pixmerle-2024ab\na.png\n";
    for (const char* name : {".notes.pixmerle-backup", ".todo.pixmerle-2024ab",
                             ".a.pixmerle-ABCDEF", ".pixmerle-journal-Abc123", "a.png"})
        write_text(folder / name, std::string("user text\n+.a.pixmerle-ABCDEF\0", 31));
    // A living process's hidden temporary and journal are present while cleanup runs.
    PublishingFile live(folder / "c.png", PublishMode::NeverReplace, {}, TemporaryKind::Hidden);

    remove_stale_temporaries(folder.path());

    // The user's files, and the live file with its journal.
    const std::string listing = folder_listing(folder.path());
    // Seven names remain: the five user files plus the live temporary and its journal.
    EXPECT_EQ(count_of_names(folder.path()), 7u) << listing;
    // The killed run's temporaries, named after a.png and photo 1.jpg, are gone.
    EXPECT_EQ(listing.find(".a.png.pixmerle-"), std::string::npos) << listing;
    EXPECT_EQ(listing.find(".photo 1.jpg.pixmerle-"), std::string::npos) << listing;
    live.write("x", 1);
    live.finish();
    // Publishing the last file its journal records also removes the journal, as the next listing
    // shows.
    EXPECT_EQ(live.publish(), PublishOutcome::Published);
    // The journal goes with the last of its files.
    EXPECT_EQ(folder_listing(folder.path()), user_files + "c.png\n");
    // A user file named like a temporary keeps its contents untouched.
    EXPECT_EQ(read_text(folder / ".a.pixmerle-ABCDEF"),
              std::string("user text\n+.a.pixmerle-ABCDEF\0", 31));
}

// A kill between a journal's creation and its first line leaves it empty: it goes once
// nobody holds it, while one that is still held (its process about to write) stays.
TEST(StaleTemporaries, AnEmptyJournalNobodyHoldsIsRemoved) {
    ScratchFolder folder;
    // Two empty journals stand for processes killed right after creating them.
    write_text(folder / ".pixmerle-journal-Empty1", "");
    write_text(folder / ".pixmerle-journal-Empty2", "");
    const int held = ::open((folder / ".pixmerle-journal-Empty2").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // The exclusive flock marks the second journal as held, so the first cleanup must leave it.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    remove_stale_temporaries(folder.path());
    EXPECT_EQ(folder_listing(folder.path()), ".pixmerle-journal-Empty2\n");
    ::close(held);
    // With the lock released by close, the second cleanup removes it.
    remove_stale_temporaries(folder.path());
    EXPECT_EQ(folder_listing(folder.path()), "");
}

// A process told to stop removes its hidden files and ends with 128 + the signal.
TEST(TerminationSignals, RemoveUnpublishedHiddenFilesAndEndWithTheSignalsStatus) {
    // The expected status is 128 plus the signal number: SIGINT 2 gives 130, SIGTERM 15 gives 143,
    // SIGHUP 1 gives 129.
    const struct {
        int signal;
        int status;
    } cases[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
    for (const auto& c : cases) {
        ScratchFolder folder;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child sends itself the signal and waits. _exit(0) runs only if the handler did not
        // end the process, and exit status 0 would then fail the check.
        if (child == 0) {
            // The handlers are installed before the hidden file exists, so they can clean it up.
            end_cleanly_on_termination_signals();
            PublishingFile file(folder / "a.png", PublishMode::NeverReplace, {},
                                TemporaryKind::Hidden);
            file.write("partial", 7);
            ::kill(::getpid(), c.signal);
            ::pause();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // Exiting normally, not dying by the signal, shows the handler ended the process.
        ASSERT_TRUE(WIFEXITED(status)) << c.signal;
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        // The handler removed the unpublished hidden file.
        EXPECT_EQ(folder_listing(folder.path()), "") << c.signal;
    }
}

}  // namespace
}  // namespace pixmerle
