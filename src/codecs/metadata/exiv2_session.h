// Exiv2 made ready for this program, once: its XMP toolkit started with a lock, so that
// workers may parse and write XMP at once, and its log silenced (a damaged block is
// reported by the caller, once per file, not by the library on stderr).
#pragma once

namespace pixmerle {

// Call before any Exiv2 parse or write; cheap after the first call. Thread-safe.
void ready_exiv2();

}  // namespace pixmerle
