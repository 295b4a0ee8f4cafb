// The checks a batch must pass before it starts, made in a fixed order; the first that
// fails is the only one reported. Only the fields of the mode in force are examined, and
// emptiness is judged on the raw text.
#pragma once

#include <string>
#include <string_view>

#include "batch/rule/resize_rule.h"

namespace pixmerle {

enum class CheckOutcome {
    Passed,       // the batch may start
    Warning,      // shown as a warning box
    Information,  // shown as an information box (no images yet)
};

struct CheckResult {
    CheckOutcome outcome = CheckOutcome::Passed;
    std::string text;  // the message to show; empty when passed
};

// Checks, in order: the output folder (trimmed of blanks) is not empty; there is at least
// one row; the fields of the rule's mode are filled in and greater than 0.
// Throws Error("'<text>' is not a valid integer value") when a field it has to read is
// not a 32-bit integer.
CheckResult check_batch_request(std::string_view output_dir_text, int row_count,
                                const ResizeRule& rule);

}  // namespace pixmerle
