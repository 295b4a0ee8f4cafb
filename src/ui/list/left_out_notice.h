// What the information box says after adding folders left some out: a heading, then a line
// for each of the first few, with its path as the window shows paths and why it added
// nothing, and a count of the rest.
#pragma once

#include <QString>
#include <cstddef>
#include <vector>

#include "ui/list/dropped_files.h"

namespace pixmerle::ui {

// Folders named one by one; those after them are counted.
inline constexpr std::size_t kLeftOutNamedAtMost = 5;

// The box's text; `left_out` is not empty.
QString left_out_notice(const std::vector<LeftOutFolder>& left_out);

}  // namespace pixmerle::ui
