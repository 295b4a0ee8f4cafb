// A short label of a size rule, for output names and plans: "50%" (or "50%x60%" when the
// sides differ), "1920x1080", "w1920" or "h1080". The rule's texts are used as entered.
#pragma once

#include <string>

#include "batch/rule/resize_rule.h"

namespace pixmerle {

std::string rule_label(const ResizeRule& rule);

}  // namespace pixmerle
