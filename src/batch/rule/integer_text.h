// Reading an entry field's text as a 32-bit signed decimal integer, the way the rule's
// fields are read.
#pragma once

#include <cstdint>
#include <string_view>

namespace pixmerle {

// An optional sign then decimal digits, nothing else, within the 32-bit signed range.
// Throws Error("'<text>' is not a valid integer value") otherwise.
std::int32_t parse_integer_text(std::string_view text);

}  // namespace pixmerle
