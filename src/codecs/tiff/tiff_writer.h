// TIFF output through libtiff: one page of 8-bit RGB (the fourth byte is not alpha),
// contiguous samples, LZW with horizontal differencing, strips of about 8 KiB, little-
// endian, and only the tags a reader needs (no resolution, software or date).
#pragma once

#include <filesystem>

#include "codecs/metadata/output_metadata.h"
#include "codecs/write_result.h"
#include "imaging/pixels/image_work.h"
#include "imaging/pixels/raster.h"

namespace pixmerle {

// Writes `raster` to `file_name`. Never replaces an existing file (AlreadyExists) and
// never leaves a partial one. A raster without pixels is an ordinary error, raised before
// any file is created. With `metadata`, its profile, XMP, IPTC and EXIF tags are added
// (tiff_metadata.h), and what could not be is listed in its left_out.
// `work` is told the rows encoded and looked at between them (image_work.h).
WriteResult TIFFSaveToFile(const Raster& raster, const std::filesystem::path& file_name,
                           OutputMetadata* metadata = nullptr,
                           const ImageWork& work = ImageWork::unwatched());

}  // namespace pixmerle
