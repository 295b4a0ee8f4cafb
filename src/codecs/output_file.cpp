/*
 * Creates each output as a publishing temporary, appends bytes to it, then either hands it to the
 * thread's hand-off or syncs and links it itself. Three thread-local values carry the caller's
 * choices into writers without changing their signatures: the hand-off set by OutputHandOffScope,
 * and the next-name function and held folder set by OutputPlaceScope. An OutputFile copies them
 * when it is constructed, so a scope must be in force on the constructing thread. reporting turns
 * system errors into user messages and ECANCELED into WorkStopped.
 */
#include "codecs/output_file.h"

#include <system_error>
#include <utility>

#include "base/error.h"
#include "codecs/writer_texts.h"

namespace pixmerle {
namespace {

std::filesystem::path absolute_or_given(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    // On failure the non-throwing absolute() sets the error code and returns an empty path; the
    // path as given is then shown instead.
    return absolute.empty() ? path : absolute;
}

// Runs a file operation, turning the system's failure into the user's message. A file
// refused because the process is ending on a signal (ECANCELED, platform/file_publish.h)
// is stopped work, not a failure.
template <class Operation, class Text>
decltype(auto) reporting(const std::filesystem::path& shown_path, Text text,
                         Operation&& operation) {
    try {
        return operation();
    } catch (const std::system_error& failure) {
        // Tested before the general case, so that a refusal during signal shutdown is never
        // reported as a failure.
        if (failure.code() == std::errc::operation_canceled) throw WorkStopped();
        throw Error(text(shown_path, failure.code().message()));
    }
}

// Each thread has its own values. The defaults (null, empty function, no folder) mean the writer
// publishes itself, with no next name and no held folder.
thread_local OutputHandOff* current_hand_off = nullptr;
thread_local NextName current_next_name;
thread_local std::shared_ptr<const HeldFolder> current_folder;

PublishingFile start_file(const std::filesystem::path& final_path, TemporaryKind kind) {
    // Both branches use NeverReplace, so an existing file at the final name is never overwritten.
    if (current_folder)
        return PublishingFile(current_folder, final_path, PublishMode::NeverReplace, std::nullopt,
                              kind);
    return PublishingFile(final_path, PublishMode::NeverReplace, std::nullopt, kind);
}

}  // namespace

OutputHandOff* output_hand_off() { return current_hand_off; }

// Each scope saves the previous value and restores it on destruction, so scopes nest.
OutputHandOffScope::OutputHandOffScope(OutputHandOff* hand_off)
    : previous_(std::exchange(current_hand_off, hand_off)) {}

OutputHandOffScope::~OutputHandOffScope() { current_hand_off = previous_; }

OutputPlaceScope::OutputPlaceScope(const WriterOptions& options)
    : previous_next_name_(std::exchange(current_next_name, options.next_name)),
      previous_folder_(std::exchange(current_folder, options.folder)) {}

OutputPlaceScope::~OutputPlaceScope() {
    current_next_name = std::move(previous_next_name_);
    current_folder = std::move(previous_folder_);
}

WriteResult write_output(const Codec& writer, const Raster& raster,
                         const std::filesystem::path& output, const WriterOptions& options) {
    // The scope is in force only for the writer's call, so an OutputFile constructed inside it
    // picks up the options' next_name and folder.
    const OutputPlaceScope scope(options);
    return writer.write(raster, output, options);
}

// Members are initialised in declaration order, so shown_path_ is ready before file_'s creation,
// which may need it for its error message.
OutputFile::OutputFile(const std::filesystem::path& final_path, const ImageWork& work,
                       TemporaryKind kind)
    : shown_path_(absolute_or_given(final_path)),
      work_(&work),
      next_name_(current_next_name),
      file_(reporting(shown_path_, writer_texts::cannot_create_file,
                      [&] { return start_file(final_path, kind); })),
      hand_off_(current_hand_off) {}

void OutputFile::write(std::span<const std::uint8_t> bytes) {
    reporting(shown_path_, writer_texts::cannot_write_file,
              [&] { file_.write(bytes.data(), bytes.size()); });
}

WriteResult OutputFile::publish() {
    // Checked before either branch, so stopped work is neither handed off nor linked.
    work_->check_stop();
    // hand_off_ is cleared before the move, so the copy the hand-off receives carries no hand-off,
    // and its publish() would link it rather than hand it on again.
    if (OutputHandOff* hand_off = std::exchange(hand_off_, nullptr)) {
        hand_off->take(std::move(*this));
        return WriteResult::Handed;
    }
    return sync_and_link();
}

// Only a system_error is caught and returned as a code; anything else propagates.
std::error_code OutputFile::set_modified_time(std::filesystem::file_time_type time) {
    try {
        file_.set_modified_time(time);
    } catch (const std::system_error& failure) {
        return failure.code();
    }
    return {};
}

WriteResult OutputFile::sync_and_link() {
    reporting(shown_path_, writer_texts::cannot_write_file, [&] { file_.finish(); });
    // The wrapper sets took_next_name_ only when the next-name function is actually called. With
    // no next_name_, an empty function is passed on.
    NextName noted_next_name;
    if (next_name_) {
        noted_next_name = [this](const std::filesystem::path& taken) {
            took_next_name_ = true;
            return next_name_(taken);
        };
    }
    const PublishOutcome outcome = reporting(shown_path_, writer_texts::cannot_create_file,
                                             [&] { return file_.publish(noted_next_name); });
    // Any outcome other than Published is reported as AlreadyExists.
    return outcome == PublishOutcome::Published ? WriteResult::Written : WriteResult::AlreadyExists;
}

WriteResult write_whole_file(const std::filesystem::path& final_path,
                             std::span<const std::uint8_t> bytes, const ImageWork& work) {
    OutputFile output(final_path, work);
    output.write(bytes);
    return output.publish();
}

}  // namespace pixmerle
