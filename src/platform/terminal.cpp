/*
 * Asks whether a stdio stream's descriptor is a terminal.
 */
#include "platform/terminal.h"

#include <unistd.h>

namespace pixmerle {

bool is_terminal(std::FILE* stream) { return ::isatty(::fileno(stream)) != 0; }

}  // namespace pixmerle
