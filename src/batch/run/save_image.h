// The batch loop shared by the window and the command line. It is told how many rows the
// run covers and asks its host, per image, for everything that may change meanwhile.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "batch/rule/resize_rule.h"

namespace pixmerle {

class BatchHost {
  public:
    virtual ~BatchHost() = default;
    // Lets pending events run once per image (the window repaints and stays usable).
    virtual void process_pending_events() = 0;
    // True when the run should end before the next image (e.g. the window is closing).
    virtual bool stop_requested() = 0;
    // The source path of row `row`. Throws Error when the row no longer exists.
    virtual std::filesystem::path row_path(int row) = 0;
    // The rule as the controls hold it now; read afresh for every image.
    virtual ResizeRule current_rule() = 0;
    // The output-folder text, used unchanged.
    virtual std::string output_dir_text() = 0;
    // Row `row` was written: its status becomes "已完成".
    virtual void mark_done(int row) = 0;
};

struct BatchOutcome {
    int written = 0;       // rows written (the success count)
    bool stopped = false;  // the host asked to stop before every row was done
};

// Processes rows 0 .. qty-1 with one working raster: per row, lets events run, stops if
// asked, then resizes the row's image (resize_image_file.h): an output name that is taken
// is skipped silently, a written one is counted and marked done. Throws Error with the
// failing image's message on the first ordinary error; rows before it keep what they got.
BatchOutcome SaveImage(int qty, BatchHost& host);

// The summary box text for `written` images and the output-folder text.
std::string batch_summary_text(int written, std::string_view output_dir_text);

}  // namespace pixmerle
