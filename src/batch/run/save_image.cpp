/*
 * Runs the batch loop that the window and the command line share, and builds the summary shown
 * after a run. SaveImage keeps one Raster for every row. For each row it asks the host afresh for
 * the path, the folder text and the rule, so edits made during a run reach the next image.
 */
#include "batch/run/save_image.h"

#include "base/error.h"
#include "batch/batch_texts.h"
#include "batch/run/resize_image_file.h"
#include "imaging/pixels/raster.h"

namespace pixmerle {

BatchOutcome SaveImage(int qty, BatchHost& host) {
    // The window's handler catches ordinary errors only.
    return allocation_failure_as_error([&] {
        Raster raster;
        BatchOutcome outcome;
        for (int row = 0; row < qty; ++row) {
            // Pending events run before the stop check, so a stop asked for by one of them ends
            // the loop before the next image starts.
            host.process_pending_events();
            if (host.stop_requested()) {
                outcome.stopped = true;
                break;
            }
            const std::filesystem::path source = host.row_path(row);
            // A Skipped outcome neither counts nor marks the row; an Error thrown here leaves the
            // loop, and earlier rows stay marked.
            if (resize_image_file(source, host.output_dir_text(), host.current_rule(), raster) ==
                ImageOutcome::Written) {
                ++outcome.written;
                host.mark_done(row);
            }
        }
        return outcome;
    });
}

std::string batch_summary_text(int written, std::string_view output_dir_text) {
    std::string text(texts::kSummaryHead);
    text += std::to_string(written);
    text += texts::kSummaryCountTail;
    text += texts::kSummaryBreak;
    text += texts::kSummaryFolder;
    text += output_dir_text;
    text += texts::kSummaryBreak;
    text += texts::kSummaryNote;
    return text;
}

}  // namespace pixmerle
