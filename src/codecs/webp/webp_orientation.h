// The EXIF orientation of a WebP file: the orientation tag of the EXIF chunk that the
// extended format (a "VP8X" first chunk) may carry after its image. The chunk holds the
// TIFF structure itself; one led by "Exif\0\0", as some writers store it, is read too.
// A missing, damaged or absurd chunk gives Upright, never an error.
#pragma once

#include <cstdint>

#include "codecs/read_at.h"
#include "imaging/pixels/image_metadata.h"

namespace pixmerle {

// From a WebP file of `size` bytes that `read` gives; only the chunk headers and the EXIF
// chunk's first part are read.
Orientation webp_orientation(const ReadAt& read, std::uint64_t size);

}  // namespace pixmerle
