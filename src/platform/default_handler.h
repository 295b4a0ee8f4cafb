// Opening a web address or document with the desktop's default application.
#pragma once

#include <string>

namespace pixmerle {

// Hands `target` to xdg-open as its single argument, detached and without a shell. Throws
// Error when xdg-open is missing or cannot be started; what the handler does afterwards is
// not reported.
void open_with_default_handler(const std::string& target);

}  // namespace pixmerle
