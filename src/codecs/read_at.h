// Reading a few bytes at a given place of a source, held in memory or open as a file: what
// the box and chunk walks of the container formats need before their library reads the
// whole file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>

namespace pixmerle {

// Reads `out.size()` bytes at `offset` into `out`; false where the data ends first or the
// read fails.
using ReadAt = std::function<bool(std::uint64_t offset, std::span<std::uint8_t> out)>;

// Over `bytes`, which must outlive it.
ReadAt read_at_bytes(std::span<const std::uint8_t> bytes);

// Over `file`, which must stay open while it is used; it moves the file's position.
ReadAt read_at_file(std::FILE* file);

}  // namespace pixmerle
