// One zlib stream (of a chosen level, window 15, memory level 8, default strategy) of a run of
// equal rows, compressed in chunks of whole rows on several threads as pigz does: every
// chunk after the first is primed with the 32 KiB of input before it as its dictionary,
// every chunk but the last ends with a sync flush, so the pieces join into one valid stream
// whose checksum is combined from the chunks' own. The bytes depend only on the rows and
// kDeflateChunkBytes, never on the number of threads. Rows that fit in one chunk give
// exactly the bytes of a single zlib call with those settings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "imaging/pixels/image_work.h"

namespace pixmerle {

// A chunk holds as many whole rows as fit in this many bytes, and at least one row.
inline constexpr std::size_t kDeflateChunkBytes = std::size_t{1} << 20;

// Writes row `y` (row_bytes bytes) into `out`. Called from several threads at once and
// possibly more than once for a row (the rows before a chunk prime its dictionary).
using RowFiller = std::function<void(int y, std::uint8_t* out)>;

// Receives the stream's bytes in order, on the calling thread.
using ByteSink = std::function<void(std::span<const std::uint8_t>)>;

// Compresses rows 0 .. rows - 1 (rows > 0, row_bytes > 0) at zlib `level` (0..9) on at
// most `threads` threads (the calling thread only, when 1), at most two chunks per thread
// in memory at a time.
// Throws Error(kOutOfResources) when zlib cannot have its memory; an exception from
// `fill_row` or `sink` passes through once every thread has stopped. A chunk is fed to zlib
// in slices of kDeflateSliceBytes (the same bytes as one call), and `work` is looked at
// between them (image_work.h): a stop throws WorkStopped within a slice's time.
void deflate_rows(int level, std::size_t row_bytes, int rows, int threads,
                  const RowFiller& fill_row, const ByteSink& sink,
                  const ImageWork& work = ImageWork::unwatched());

// Input zlib is given at a time, between two looks at the work.
inline constexpr std::size_t kDeflateSliceBytes = std::size_t{64} << 10;

}  // namespace pixmerle
