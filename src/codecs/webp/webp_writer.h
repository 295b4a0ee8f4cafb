// WebP output through libwebp: lossy (at quality 90 unless asked otherwise) or lossless,
// both with libwebp's default effort (method 4) and no metadata chunks unless metadata is
// kept (then the extended format with ICCP, EXIF and XMP chunks); opaque (the fourth byte
// is not alpha) unless asked to write the fourth byte as straight alpha.
// Sides are limited to 16383 pixels by the format.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "codecs/metadata/output_metadata.h"
#include "codecs/webp/webp_encoding.h"
#include "codecs/write_result.h"
#include "imaging/pixels/image_work.h"
#include "imaging/pixels/raster.h"

namespace pixmerle {

// Writes `raster` to `file_name` as lossy WebP (VP8) or as `coding` asks. Never replaces an
// existing file (AlreadyExists) and never leaves a partial one. A raster without pixels or with a
// side above 16383 is an ordinary error, raised before any file is created. With `metadata`,
// its profile, EXIF and XMP are embedded; a chunk libwebpmux refuses is listed in its
// left_out. libwebp's progress hook tells `work` how far the encode is and ends it early
// on a stop (image_work.h).
WriteResult write_webp(const Raster& raster, const std::filesystem::path& file_name,
                       const WebpCoding& coding = {}, OutputMetadata* metadata = nullptr,
                       const ImageWork& work = ImageWork::unwatched());

// The file's bytes held in memory. Throws as write_webp does.
std::vector<std::uint8_t> webp_bytes(const Raster& raster, const WebpCoding& coding,
                                     OutputMetadata* metadata = nullptr,
                                     const ImageWork& work = ImageWork::unwatched());

}  // namespace pixmerle
