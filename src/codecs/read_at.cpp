/*
 * Builds ReadAt functions, one over a span held in memory and one over an open stdio file that is
 * positioned with fseeko for each read.
 */
#include "codecs/read_at.h"

#include <sys/types.h>

#include <cstring>
#include <limits>

namespace pixmerle {

ReadAt read_at_bytes(std::span<const std::uint8_t> bytes) {
    return [bytes](std::uint64_t offset, std::span<std::uint8_t> out) {
        // The check is written as a subtraction so that offset + size cannot overflow. An empty
        // read at offset == size succeeds.
        if (offset > bytes.size() || bytes.size() - offset < out.size()) return false;
        if (!out.empty()) std::memcpy(out.data(), bytes.data() + offset, out.size());
        return true;
    };
}

ReadAt read_at_file(std::FILE* file) {
    return [file](std::uint64_t offset, std::span<std::uint8_t> out) {
        // An offset beyond off_t's range would turn negative when cast, so it fails first.
        if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return false;
        return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 &&
               std::fread(out.data(), 1, out.size(), file) == out.size();
    };
}

}  // namespace pixmerle
