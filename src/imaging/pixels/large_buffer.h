// Fresh storage for large byte buffers (decoded images, the raster, file contents).
// First touching tens of megabytes in 4 KiB pages costs more than decoding into them, so
// where the OS offers it the storage is backed by huge pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pixmerle {

// Replaces `buffer` with `size` bytes of `value` in newly allocated storage. Throws
// Error(kOutOfResources) when the allocation fails; `buffer` is unchanged then.
void fill_new_buffer(std::vector<std::uint8_t>& buffer, std::size_t size, std::uint8_t value);

}  // namespace pixmerle
