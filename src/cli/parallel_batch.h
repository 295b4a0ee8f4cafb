// Runs the batch's per-image step over many files on several workers. Each worker owns
// one working raster and holds at most one decoded source at a time, however many files
// there are. The first error stops new work; images already started finish. Threads that
// the files leave idle (fewer files than jobs) are shared out to the writers.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "batch/resize_rule.h"

namespace pixmerle::cli {

struct ParallelOutcome {
    int written = 0;                   // outputs written
    std::optional<std::string> error;  // the first error's message, when the run stopped
};

// Called after each finished image (written or skipped), one call at a time.
using ProgressReport = std::function<void(int done, int total, const std::filesystem::path& file)>;

ParallelOutcome run_parallel_batch(std::span<const std::filesystem::path> files,
                                   std::string_view output_dir_text, const ResizeRule& rule,
                                   int jobs, const ProgressReport& progress);

}  // namespace pixmerle::cli
