/*
 * Builds the closing text of a run from the phrases in batch_texts.h: the summary of images
 * written with the output folder, and one line counting, by cause, the images not written.
 */
#include "batch/run/batch_summary.h"

#include "batch/batch_texts.h"

namespace pixmerle {

std::string batch_summary_text(int written, std::string_view output_dir_text) {
    std::string text(texts::kSummaryHead);
    text += std::to_string(written);
    text += texts::kSummaryCountTail.text(static_cast<unsigned long>(written));
    text += texts::kSummaryBreak;
    text += texts::kSummaryFolder;
    text += output_dir_text;
    text += texts::kSummaryBreak;
    text += texts::kSummaryNote;
    return text;
}

std::string batch_outcome_line(const BatchRunOutcome& outcome, std::string_view failed_tail) {
    std::string line;
    const auto add = [&line](int count, std::string_view head, std::string_view tail) {
        // A zero count adds nothing, and the join goes only between parts, so a run that wrote
        // every image gives an empty line.
        if (count == 0) return;
        if (!line.empty()) line += texts::kOutcomeJoin;
        line += head;
        line += std::to_string(count);
        line += tail;
    };
    // `skipped` includes the same-name skips, so subtracting them leaves those for existing files:
    // 5 skipped with 2 same-name gives 3 here and 2 below.
    add(outcome.skipped - outcome.same_name_skipped, texts::kOutcomeSkippedHead,
        texts::kOutcomeSkippedExisting);
    add(outcome.same_name_skipped, texts::kOutcomeSkippedHead, texts::kOutcomeSkippedSameName);
    add(outcome.failed, texts::kOutcomeFailedHead, failed_tail);
    add(outcome.untried, texts::kOutcomeStoppedHead, texts::kOutcomeStoppedTail);
    return line;
}

}  // namespace pixmerle
