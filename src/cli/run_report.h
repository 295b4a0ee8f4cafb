// What pixmerle-batch says during a run, on standard error: the progress line after each
// image that is done, a line for each source skipped because an earlier one in the list
// takes its output name, a line for each animated source written as its first frame
// only, a line for each output that could not keep all it was asked to keep of its source
// (its metadata, its date), a line for each output written under the next free name
// because another process took its name during the run (`<source>: written as <output>:
// its name was taken meanwhile`), and, with --keep-going, a line for each image that
// fails.
// Every failure's line names its source once: `错误：<source>: <message>`, a decoding
// message without its own naming of the file (open_source.h: decode_reason). It keeps the
// counts of the images done so far, for a run that ends on a signal to say them.
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/run/batch_run.h"
#include "cli/progress_line.h"

namespace pixmerle::cli {

class RunReport : public BatchRunListener {
  public:
    RunReport(const std::vector<std::filesystem::path>& sources, bool keep_going,
              ProgressLine& progress)
        : sources_(sources), keep_going_(keep_going), progress_(progress), named_(sources.size()) {}

    void named(std::size_t index, const std::filesystem::path& output,
               std::optional<PixelSize> size) override;
    void reduced(std::size_t index, const std::string& note) override;
    void written(std::size_t index) override;
    void first_frame_only(std::size_t index) override;
    void noted(std::size_t index, const std::vector<std::string>& notes) override;
    void skipped(std::size_t index, SkipReason reason, std::size_t earlier) override;
    void failed(std::size_t index, const std::string& message) override;

    // The line of the first failure, for a run without --keep-going to say after it ended;
    // empty when nothing failed.
    const std::string& first_failure() const { return first_failure_; }

    // The counts so far, the images not yet done untried; safe from any thread.
    BatchRunOutcome so_far() const;

  private:
    void done(std::size_t index);
    std::string shown_path(std::size_t index) const;

    const std::vector<std::filesystem::path>& sources_;
    bool keep_going_;
    ProgressLine& progress_;
    int done_ = 0;
    std::atomic<int> written_{0};
    std::atomic<int> skipped_{0};
    std::atomic<int> same_name_skipped_{0};
    std::atomic<int> failed_{0};
    std::vector<char> named_;  // by row: its settled name was told
    std::string first_failure_;
};

// `错误：<message>`, made visible (visible_text.h).
std::string error_line(const std::string& message);

// An image's failure as a line names it: without the 错误： that the writers put before
// their messages for the window's box, since the line has its own.
std::string_view image_failure(std::string_view message);

}  // namespace pixmerle::cli
