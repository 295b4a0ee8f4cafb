// Files that appear whole under their name or not at all, whatever stops the process.
// One way for every whole file the program writes: the writers' outputs (never replace)
// and the settings file and the updater (replace atomically).
//
// The bytes are written to a temporary file in the folder of the final name, held open
// from the file's start to its naming, so that every step happens in that folder whatever
// becomes of its path meanwhile (platform/held_folder.h): an unnamed
// one (O_TMPFILE) where the file system allows it, which nothing can leave behind; a
// hidden one, ".<final name>.pixmerle-XXXXXX", where it does not. A hidden file is held
// locked while its process lives, removed on every failure, removed by
// discard_unpublished_files() (termination signals) and, once its process is gone, by
// remove_stale_temporaries() (the next run in that folder). Each hidden name is recorded,
// before the file is made, in the process's journal in that folder
// (".pixmerle-journal-XXXXXX", held locked, removed once none of its files is left), so
// the cleanup removes only files this program made, never one whose name merely looks
// like them.
//
// Durability: the data is synced before the file gets its name, so a power cut never
// leaves a short file under the final name. The folders that got names are synced
// together by sync_published_folders(): a name lost to a power cut before then is only
// missing, and the next run writes it again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/held_folder.h"

namespace pixmerle {

enum class PublishMode {
    NeverReplace,       // a file already at the name is left alone (PublishOutcome::NameTaken)
    ReplaceAtomically,  // the name is replaced in one step: a reader sees old or new, whole
};

enum class PublishOutcome {
    Published,  // the file now has its final name
    NameTaken,  // NeverReplace only: a file of the final name existed; ours is gone
};

enum class TemporaryKind {
    Automatic,  // unnamed where the file system allows it, hidden otherwise
    Hidden,     // always the hidden named file (what file systems without O_TMPFILE get)
};

// The name to try after `taken` was found taken, in the same folder (only its file name is
// used); an empty path: give up.
using NextName = std::function<std::filesystem::path(const std::filesystem::path& taken)>;

class PublishingFile {
  public:
    // Starts the temporary file for `final_path`. `permissions`: the file's exact bits;
    // without them, 0666 less the umask, or with ReplaceAtomically the bits of the file it
    // replaces. Throws std::system_error carrying the system's reason (e.g. the folder
    // does not exist; ECANCELED after discard_unpublished_files()).
    PublishingFile(const std::filesystem::path& final_path, PublishMode mode,
                   std::optional<unsigned> permissions = std::nullopt,
                   TemporaryKind kind = TemporaryKind::Automatic);
    // The same in `folder`, held open, under `final_path`'s file name: `final_path` is only
    // what final_path() says (and where next names start).
    PublishingFile(std::shared_ptr<const HeldFolder> folder,
                   const std::filesystem::path& final_path, PublishMode mode,
                   std::optional<unsigned> permissions = std::nullopt,
                   TemporaryKind kind = TemporaryKind::Automatic);
    // Removes what was written unless it was published.
    ~PublishingFile();

    // Moves the unpublished file to another owner (another thread may publish it).
    PublishingFile(PublishingFile&& other) noexcept;
    PublishingFile& operator=(PublishingFile&&) = delete;
    PublishingFile(const PublishingFile&) = delete;
    PublishingFile& operator=(const PublishingFile&) = delete;

    // Appends all `size` bytes, or throws std::system_error.
    void write(const void* data, std::size_t size);

    // Bytes written so far (what the file holds in the page cache until it is synced).
    std::uint64_t size() const { return size_; }

    // Sets the file's modification time (its access time is left alone), or throws
    // std::system_error. Call after the last write, which would set it again.
    void set_modified_time(std::filesystem::file_time_type time);

    // Syncs the bytes to the disk, or throws std::system_error (a full disk may show only
    // here). Call once, after the last write.
    void finish();

    // Gives the finished file its final name by the mode and notes its folder for
    // sync_published_folders(). Throws std::system_error on a failure other than
    // NameTaken. Call once, after finish().
    // NeverReplace only: when the name is taken and `next_name` is given, the file tries
    // next_name(the taken name) in its folder, and so on, each name taken atomically, until
    // one is free (final_path() then says which) or next_name returns an empty path.
    PublishOutcome publish(const NextName& next_name = {});

    // The name the file is published under (or was last tried under).
    const std::filesystem::path& final_path() const { return final_path_; }

    // True while the bytes wait in a hidden named file (not in an unnamed one).
    bool hidden() const { return !hidden_name_.empty(); }

    // The temporary file, open for reading and writing, so that what was written can be
    // checked before it gets its name. Valid until the object ends.
    int descriptor() const { return descriptor_; }

  private:
    void link_unnamed_to(const char* name);
    PublishOutcome publish_unnamed(const NextName& next_name);
    PublishOutcome publish_hidden(const NextName& next_name);
    // After `final_path_` was found taken: moves it on to the next name; false to give up.
    bool move_on(const NextName& next_name);
    void forget_hidden() noexcept;

    std::shared_ptr<const HeldFolder> folder_;
    std::filesystem::path final_path_;
    std::string hidden_name_;  // in folder_; empty for an unnamed file
    PublishMode mode_;
    int descriptor_ = -1;
    std::uint64_t size_ = 0;
};

// Writes `bytes` as the whole file `final_path` (PublishingFile, then finish and publish)
// and syncs its folder.
PublishOutcome publish_file(const std::filesystem::path& final_path, std::string_view bytes,
                            PublishMode mode, std::optional<unsigned> permissions = std::nullopt);

// Syncs every folder in which publish() gave a name since the last call, so those names
// survive a power cut. Failures are ignored: the names are then as durable as the file
// system makes them.
void sync_published_folders() noexcept;

// Removes the hidden temporary files in `folder` that killed runs left there: those that
// a journal of a process that is gone records, and that no live process holds; then the
// journal, also one left empty by a kill before its first line. A file that only looks
// like one is never touched. Failures are ignored; a later run tries again.
void remove_stale_temporaries(const HeldFolder& folder) noexcept;
// The same for the folder at `folder` (nothing when it cannot be opened).
void remove_stale_temporaries(const std::filesystem::path& folder) noexcept;

// For a process that is about to end on a signal: removes every hidden temporary file of
// this process that was not published, and its journals; from then on, starting or publishing a
// file fails with ECANCELED. Unnamed files need nothing: they vanish with the process.
void discard_unpublished_files() noexcept;

}  // namespace pixmerle
