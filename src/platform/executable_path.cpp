/*
 * Finds the running program's own path by reading the /proc/self/exe link, growing the buffer
 * until the whole target fits.
 */
#include "platform/executable_path.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/error.h"
#include "platform/system_error_text.h"

namespace pixmerle {

std::filesystem::path executable_path() {
    const char* const self = "/proc/self/exe";
    std::string buffer(256, '\0');
    for (;;) {
        // readlink returns the byte count and writes no terminating NUL, so the length alone sets
        // the size.
        const ssize_t length = ::readlink(self, buffer.data(), buffer.size());
        if (length < 0) throw Error(system_error_text("Cannot resolve", self, errno));
        // A result that fills the buffer may have been cut short.
        if (static_cast<size_t>(length) < buffer.size()) {
            buffer.resize(static_cast<size_t>(length));
            return buffer;
        }
        // Doubles the buffer, 256 then 512 then 1024, and tries again.
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace pixmerle
