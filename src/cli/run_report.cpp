/*
 * Reports a real run to the user through ProgressLine while keeping atomic counts of written,
 * skipped, same-name-skipped and failed sources. Each finished source advances the progress line
 * through done(). Notes and failure lines go through note(), so they sit on lines of their own.
 * so_far() derives the untried count from those counts, which lets a signal handler print a
 * summary in the middle of a run.
 */
#include "cli/run_report.h"

#include <string>
#include <string_view>
#include <utility>

#include "base/error.h"
#include "base/path_text.h"
#include "batch/batch_texts.h"
#include "cli/cli_texts.h"
#include "cli/visible_text.h"
#include "codecs/open_source.h"

namespace pixmerle::cli {

std::string error_line(const std::string& message) {
    return std::string(kErrorPrefix) + visible_text(message);
}

std::string_view image_failure(std::string_view message) {
    const std::string_view prefix = kErrorPrefix;
    // Only one leading prefix is removed; a message without it comes back unchanged.
    if (message.starts_with(prefix)) message.remove_prefix(prefix.size());
    return message;
}

void RunReport::named(std::size_t index, const std::filesystem::path& output,
                      std::optional<PixelSize>) {
    // The first name is the settled one; another is the one the output was linked under.
    if (std::exchange(named_[index], 1) == 0) return;
    progress_.note(shown_path(index) + std::string(cli::texts::kWrittenAs) +
                   visible_text(utf8_from_path(output)) +
                   std::string(cli::texts::kNameTakenMeanwhile));
}

void RunReport::reduced(std::size_t, const std::string& note) {
    progress_.note(visible_text(note));
}

void RunReport::written(std::size_t index) {
    ++written_;
    done(index);
}

void RunReport::first_frame_only(std::size_t index) {
    progress_.note(shown_path(index) + std::string(cli::texts::kFirstFrameOnly));
}

void RunReport::noted(std::size_t index, const std::vector<std::string>& notes) {
    std::string line = shown_path(index) + ":";
    for (std::size_t i = 0; i < notes.size(); ++i)
        line += (i == 0 ? " " : "; ") + visible_text(notes[i]);
    progress_.note(line);
}

void RunReport::skipped(std::size_t index, SkipReason reason, std::size_t earlier) {
    ++skipped_;
    if (reason == SkipReason::SameNameEarlier) {
        ++same_name_skipped_;
        progress_.note(std::string(cli::texts::kSkippedHead) + shown_path(index) +
                       std::string(cli::texts::kSameNameMiddle) + shown_path(earlier) +
                       std::string(cli::texts::kSameNameTail));
    }
    done(index);
}

void RunReport::failed(std::size_t index, const std::string& message) {
    // The line names the source once: a decoding message's own "Cannot decode image
    // "<source>"." is left out, and so is the prefix the writers' messages carry.
    const std::string line =
        error_line(utf8_from_path(sources_[index]) + ": " +
                   std::string(decode_reason(sources_[index], image_failure(message))));
    ++failed_;
    // Only the first failure's line is kept, for main to print after the run.
    if (first_failure_.empty()) first_failure_ = line;
    // Without --keep-going the run ends here and its error is said once, after the run.
    if (!keep_going_) return;
    progress_.note(line);
    done(index);
}

BatchRunOutcome RunReport::so_far() const {
    BatchRunOutcome outcome;
    outcome.written = written_.load();
    outcome.skipped = skipped_.load();
    outcome.same_name_skipped = same_name_skipped_.load();
    outcome.failed = failed_.load();
    // Example: 10 sources with 4 written, 1 skipped and 1 failed leave 4 untried, which marks the
    // run stopped.
    outcome.untried =
        static_cast<int>(sources_.size()) - outcome.written - outcome.skipped - outcome.failed;
    outcome.stopped = outcome.untried > 0;
    return outcome;
}

void RunReport::done(std::size_t index) {
    // done_ is incremented before it is shown, so the first finished source shows as [1/total].
    progress_.show(++done_, static_cast<int>(sources_.size()), sources_[index]);
}

std::string RunReport::shown_path(std::size_t index) const {
    return visible_text(utf8_from_path(sources_[index]));
}

}  // namespace pixmerle::cli
