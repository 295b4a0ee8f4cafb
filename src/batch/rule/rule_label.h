// A rule in a few characters, for names and lists: "50%", "50%x70%", "1920x1080",
// "w1024", "h768", "fit1920x1080", "fill1080x1080", "long1920", "short1080". The fields'
// texts as entered (a checked rule's are whole positive numbers); never-enlarge is not
// part of it.
#pragma once

#include <string>

#include "batch/rule/resize_rule.h"

namespace pixmerle {

std::string rule_label(const ResizeRule& rule);

}  // namespace pixmerle
