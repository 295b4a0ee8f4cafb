// Whether a standard stream is shown to a person, for output meant only for one (a
// progress line rewritten in place).
#pragma once

#include <cstdio>

namespace pixmerle {

// True when `stream` writes to a terminal rather than to a file or a pipe.
bool is_terminal(std::FILE* stream);

}  // namespace pixmerle
