/*
 * Prints the dry run's plan, one line per source, as a BatchRunListener. named() stores the output
 * path and size for a row. The next fate call (planned, skipped or failed) prints that row through
 * print(), which then forgets the name. A fate for a row that was never named, or for an index
 * other than the stored one, prints the source alone. summary() builds the final count line; in
 * JSON it adds the settings that differ from their defaults.
 */
#include "cli/plan_report.h"

#include <cstdio>

#include "base/path_text.h"
#include "cli/cli_texts.h"
#include "cli/run_report.h"
#include "cli/visible_text.h"

namespace pixmerle::cli {

void PlanReport::named(std::size_t index, const std::filesystem::path& output,
                       std::optional<PixelSize> size) {
    named_index_ = index;
    output_ = output;
    size_ = size;
}

void PlanReport::planned(std::size_t index, PlannedOutput output) {
    if (output == PlannedOutput::Copy) {
        print(index, texts::kPlanCopy, "copy", "");
    } else {
        print(index, texts::kPlanWrite, "write", "");
    }
}

void PlanReport::skipped(std::size_t index, SkipReason reason, std::size_t earlier) {
    if (reason == SkipReason::OutputExists) {
        print(index, texts::kPlanSkipExists, "skip-exists", "");
        return;
    }
    // earlier must be a valid index into the same sources list. The JSON gives that source's raw
    // path, and the text gives it through visible_text().
    const std::string earlier_text = utf8_from_path(sources_[earlier]);
    print(index, std::string(texts::kPlanSkipSameName) + visible_text(earlier_text),
          "skip-same-name", ",\"earlier\":" + json_string(earlier_text));
}

void PlanReport::failed(std::size_t index, const std::string& message) {
    // image_failure strips the error prefix, so the reason after the fail label does not carry a
    // second error label.
    const std::string reason(image_failure(message));
    print(index, std::string(texts::kPlanFail) + visible_text(reason), "fail",
          ",\"error\":" + json_string(reason));
}

void PlanReport::print(std::size_t index, std::string_view text_fate, std::string_view json_fate,
                       std::string_view json_extra) {
    // A set output_ is what marks a stored name. named_index_ alone starts at 0 and would match
    // row 0 with nothing named.
    const bool named = output_ && named_index_ == index;
    const std::string source = utf8_from_path(sources_[index]);
    std::string line;
    if (json_) {
        line = "{\"source\":" + json_string(source);
        if (named) line += ",\"output\":" + json_string(utf8_from_path(*output_));
        // The width and height appear only beside an output name, and only once a size was passed
        // to named().
        if (named && size_) {
            line += ",\"width\":" + std::to_string(size_->width) +
                    ",\"height\":" + std::to_string(size_->height);
            if (size_limited_) line += ",\"at_most\":true";
        }
        line += ",\"fate\":\"" + std::string(json_fate) + "\"" + std::string(json_extra) + "}";
    } else {
        line = visible_text(source);
        if (named) line += " -> " + visible_text(utf8_from_path(*output_));
        if (named && size_) {
            line += " (" + std::string(size_limited_ ? texts::kPlanAtMost.text() : "") +
                    std::to_string(size_->width) + "x" + std::to_string(size_->height) + ")";
        }
        line += ": " + std::string(text_fate);
    }
    std::fprintf(stdout, "%s\n", line.c_str());
    // Resetting here makes each name serve only one fate line.
    output_.reset();
}

namespace {

// The settings that differ from their defaults, as a JSON object.
std::string settings_object(const RunSettings& settings) {
    // Rows whose current() is empty equal their defaults and are left out. A flag shows as true
    // whatever its text.
    std::string fields;
    for (const SettingRow& row : setting_rows()) {
        const std::optional<std::string> value = row.current(settings);
        if (!value) continue;
        if (!fields.empty()) fields += ",";
        fields += json_string(std::string(row.name)) + ":" +
                  (row.is_flag() ? std::string("true") : json_string(*value));
    }
    return "{" + fields + "}";
}

}  // namespace

std::string PlanReport::summary(const BatchRunOutcome& outcome) const {
    if (json_) {
        return "{\"summary\":{\"write\":" + std::to_string(outcome.written) +
               ",\"skip\":" + std::to_string(outcome.skipped) +
               ",\"fail\":" + std::to_string(outcome.failed) +
               "},\"settings\":" + settings_object(settings_) + "}";
    }
    // Example: 5 written, 2 skipped and 1 failed gives "计划：写入 5 张，跳过 2 张，失败 1 张；未写入任何文件".
    return std::string(texts::kPlanHead) + std::to_string(outcome.written) +
           std::string(texts::kPlanToWrite) + std::to_string(outcome.skipped) +
           std::string(texts::kPlanToSkip) + std::to_string(outcome.failed) +
           std::string(texts::kPlanFailing);
}

}  // namespace pixmerle::cli
