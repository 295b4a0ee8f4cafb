// The file a writer produces: it appears at its final name complete or not at all, and
// never in place of a file that is already there.
//
// A writer publishes its output itself, unless the thread it runs on has an output
// hand-off (OutputHandOffScope): then the finished file, still unnamed, goes to the
// hand-off, which syncs and names it on a thread of its own, so the writer's thread goes
// on with the next image instead of waiting on the disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <system_error>

#include "codecs/codec.h"
#include "codecs/write_result.h"
#include "imaging/pixels/image_work.h"
#include "platform/file_publish.h"

namespace pixmerle {

class OutputHandOff;

class OutputFile {
  public:
    // Starts the output for `final_path` (a temporary file in its folder that nothing can
    // leave behind, platform/file_publish.h) and takes the calling thread's hand-off and
    // OutputPlaceScope, if any: with the scope's held folder, the file is made and named
    // in it, under `final_path`'s file name. Throws Error "Cannot create file "<absolute final
    // path>". <system message>" when it cannot. `work` is looked at before publishing: a stop
    // requested by then throws WorkStopped (the result of an encode that could not be
    // stopped is dropped). A file refused because the process is ending on a signal
    // (discard_unpublished_files) throws WorkStopped too, here or when it is named.
    explicit OutputFile(const std::filesystem::path& final_path,
                        const ImageWork& work = ImageWork::unwatched(),
                        TemporaryKind kind = TemporaryKind::Automatic);
    OutputFile(OutputFile&&) noexcept = default;
    OutputFile& operator=(OutputFile&&) = delete;

    // Appends the bytes. Throws Error "Cannot write file ..." on failure.
    void write(std::span<const std::uint8_t> bytes);

    // The writer's last step. With a hand-off: gives it the finished file and returns
    // Handed. Without: sync_and_link(). If this is never reached (an error on the way),
    // the destructor removes what was written.
    WriteResult publish();

    // Syncs the bytes, then puts the file at its final name, or at the next free one its
    // OutputPlaceScope gave: Written, or AlreadyExists when a file of that name appeared
    // meanwhile (it is left alone) and no next name was free. The folder's sync is
    // sync_published_folders()'s. Throws Error on failure. Call once.
    WriteResult sync_and_link();

    // Gives the finished file the modification time `time` (before it is handed over or
    // named). Returns the system's reason when it cannot; the file stays whole either way.
    std::error_code set_modified_time(std::filesystem::file_time_type time);

    // Bytes written (dirty memory until synced).
    std::uint64_t size() const { return file_.size(); }

    // After a sync_and_link that gave Written: true when the file's own name was taken
    // meanwhile and it went on to a next one (OutputPlaceScope), final_path().
    bool took_next_name() const { return took_next_name_; }
    // The name the file was published under (or was last tried under).
    const std::filesystem::path& final_path() const { return file_.final_path(); }

    // The absolute path, as messages name it.
    const std::filesystem::path& shown_path() const { return shown_path_; }

  private:
    std::filesystem::path shown_path_;
    const ImageWork* work_;
    NextName next_name_;  // where the file goes on when its name is taken at linking
    bool took_next_name_ = false;
    PublishingFile file_;
    OutputHandOff* hand_off_;
};

// Where finished outputs go when they are published off the writers' threads.
class OutputHandOff {
  public:
    virtual ~OutputHandOff() = default;
    // Takes a finished, unnamed output; may wait for room. Throws Error when it cannot
    // take it (the file is then removed).
    virtual void take(OutputFile file) = 0;
};

// The calling thread's hand-off (nullptr: writers publish their outputs themselves).
OutputHandOff* output_hand_off();

// Sets the calling thread's hand-off for the life of the scope.
class OutputHandOffScope {
  public:
    explicit OutputHandOffScope(OutputHandOff* hand_off);
    ~OutputHandOffScope();
    OutputHandOffScope(const OutputHandOffScope&) = delete;
    OutputHandOffScope& operator=(const OutputHandOffScope&) = delete;

  private:
    OutputHandOff* previous_;
};

// The outputs that the calling thread starts, for the life of the scope, are made in
// `options.folder` (when given) and go on to the names `options.next_name` gives when
// theirs is taken. Writers know nothing of it: write_output sets it around a writer's call.
class OutputPlaceScope {
  public:
    explicit OutputPlaceScope(const WriterOptions& options);
    ~OutputPlaceScope();
    OutputPlaceScope(const OutputPlaceScope&) = delete;
    OutputPlaceScope& operator=(const OutputPlaceScope&) = delete;

  private:
    NextName previous_next_name_;
    std::shared_ptr<const HeldFolder> previous_folder_;
};

// `writer`'s write, with WriterOptions::next_name and folder in force for its output.
WriteResult write_output(const Codec& writer, const Raster& raster,
                         const std::filesystem::path& output, const WriterOptions& options);

// An output encoded in memory whole: creates the file, writes `bytes` and publishes it
// (OutputFile's errors and results).
WriteResult write_whole_file(const std::filesystem::path& final_path,
                             std::span<const std::uint8_t> bytes,
                             const ImageWork& work = ImageWork::unwatched());

}  // namespace pixmerle
