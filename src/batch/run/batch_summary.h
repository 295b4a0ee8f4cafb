// The closing summary of a run, shown by the window's information box and printed by the
// command line, and the line that accounts for the images it did not write.
#pragma once

#include <string>
#include <string_view>

#include "batch/batch_texts.h"
#include "batch/run/batch_run.h"

namespace pixmerle {

// The summary text for `written` images and the output-folder text.
std::string batch_summary_text(int written, std::string_view output_dir_text);

// One line for what `outcome` did not write: the images skipped for a name already in the
// folder, those skipped for an earlier source's name, those failed and those left untried,
// each count that is not 0 ("已跳过 24 张（输出文件夹中已有同名文件）；已停止，3 张未处理");
// empty when every image was written. `failed_tail` follows the count of failures (the
// window's points to its list; the command line's to its error lines).
std::string batch_outcome_line(const BatchRunOutcome& outcome,
                               std::string_view failed_tail = texts::kOutcomeFailedTail);

}  // namespace pixmerle
