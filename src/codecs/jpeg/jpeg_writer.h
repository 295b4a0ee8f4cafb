// JPEG output through libjpeg: YCbCr, the floating-point DCT, standard Huffman tables, a
// JFIF 1.01 header (aspect ratio 1:1) and no other marker unless metadata is to be kept:
// then its segments and the ICC profile (APP2) follow the JFIF header, and the image data
// stays as it is. By default baseline with 4:2:0 sampling at quality 90 (IJG scaling of
// the standard tables), otherwise the quality, sampling (4:4:4) and progressive scans the
// settings ask for. The stream is built in memory whole and then written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "codecs/encode_settings.h"
#include "codecs/metadata/output_metadata.h"
#include "codecs/write_result.h"
#include "imaging/pixels/image_work.h"
#include "imaging/pixels/raster.h"

namespace pixmerle {

// Writes `raster` to `file_name`. A raster without pixels: an empty file. Never replaces
// an existing file (AlreadyExists) and never leaves a partial one. libjpeg's own failures
// are ordinary errors "JPEG error #<message number>". With `metadata`, its blocks and
// profile are embedded (jpeg_metadata.h), and what does not fit is listed in its left_out.
// `work` is told the rows encoded and looked at between them (image_work.h).
WriteResult JPGSaveToFile(const Raster& raster, const std::filesystem::path& file_name,
                          const EncodeSettings& settings = {}, OutputMetadata* metadata = nullptr,
                          const ImageWork& work = ImageWork::unwatched());

// The same stream held in memory (empty for a raster without pixels).
std::vector<std::uint8_t> jpeg_bytes(const Raster& raster, const EncodeSettings& settings,
                                     OutputMetadata* metadata = nullptr,
                                     const ImageWork& work = ImageWork::unwatched());

}  // namespace pixmerle
