/*
 * Joins an action, a path and the C library's text for an errno into one message.
 */
#include "platform/system_error_text.h"

#include <cstring>

namespace pixmerle {

std::string system_error_text(const std::string& what, const std::filesystem::path& file,
                              int errno_value) {
    return what + " " + file.string() + ": " + std::strerror(errno_value);
}

}  // namespace pixmerle
