#include "batch/run/batch_summary.h"

#include "batch/batch_texts.h"

namespace pixmerle {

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
