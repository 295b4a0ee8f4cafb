/*
 * Draws and removes the progress line on standard error. shown_ records whether a line is on
 * screen, so clear() and end_line() act only once for each line shown, and never when none is
 * shown.
 */
#include "cli/progress_line.h"

#include <cstdio>

#include "base/path_text.h"
#include "cli/visible_text.h"
#include "platform/terminal.h"

namespace pixmerle::cli {

// Disabled when standard error is not a terminal, so redirected output never receives the escape
// codes.
ProgressLine::ProgressLine(bool silenced) : enabled_(!silenced && is_terminal(stderr)) {}

ProgressLine::~ProgressLine() { clear(); }

void ProgressLine::show(int done, int total, const std::filesystem::path& file) {
    if (!enabled_) return;
    // Carriage return and erase-to-end-of-line rewrite the line in place.
    std::fprintf(stderr, "\r\033[K[%d/%d] %s", done, total,
                 visible_text(utf8_from_path(file.filename())).c_str());
    std::fflush(stderr);
    shown_ = true;
}

void ProgressLine::note(std::string_view line) {
    clear();
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stderr);
}

void ProgressLine::end_line() {
    if (!shown_.exchange(false)) return;
    std::fputs("\n", stderr);
    std::fflush(stderr);
}

void ProgressLine::clear() {
    if (!shown_.exchange(false)) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
}

}  // namespace pixmerle::cli
