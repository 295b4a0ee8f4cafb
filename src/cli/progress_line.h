// The progress line on standard error: "[done/total] file", rewritten in place. Shown
// only when standard error is a terminal and not silenced.
#pragma once

#include <filesystem>

namespace pixmerle::cli {

class ProgressLine {
  public:
    explicit ProgressLine(bool silenced);
    ~ProgressLine();  // clears the line, so what follows starts on a clean line

    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void show(int done, int total, const std::filesystem::path& file);
    void clear();

  private:
    bool enabled_;
    bool shown_ = false;
};

}  // namespace pixmerle::cli
