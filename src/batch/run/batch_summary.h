// The closing summary of a run, shown by the window's information box and printed by the
// command line.
#pragma once

#include <string>
#include <string_view>

namespace pixmerle {

// The summary text for `written` images and the output-folder text.
std::string batch_summary_text(int written, std::string_view output_dir_text);

}  // namespace pixmerle
