// Standard error during a run: the progress line "[done/total] file", rewritten in place
// (only when standard error is a terminal and not silenced), and whole lines between its
// updates. File names are shown through visible_text(): never raw control characters.
#pragma once

#include <atomic>
#include <filesystem>
#include <string_view>

namespace pixmerle::cli {

class ProgressLine {
  public:
    explicit ProgressLine(bool silenced);
    ~ProgressLine();  // clears the line, so what follows starts on a clean line

    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void show(int done, int total, const std::filesystem::path& file);
    // Writes `line` and a line break, on a line of its own whatever the progress line shows.
    void note(std::string_view line);
    void clear();
    // Ends the line shown with a line break, leaving it in view: for a run that ends on a
    // signal, from the thread that received it.
    void end_line();

  private:
    bool enabled_;
    std::atomic<bool> shown_{false};
};

}  // namespace pixmerle::cli
