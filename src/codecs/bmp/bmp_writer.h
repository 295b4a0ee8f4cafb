// BMP output: 32 bits per pixel, uncompressed, rows bottom-up, a 14-byte file header and
// a 40-byte info header, no colour table. The fourth byte of every pixel is written as
// 255, so readers that take it as alpha show the image opaque.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "codecs/write_result.h"
#include "imaging/pixels/image_work.h"
#include "imaging/pixels/raster.h"

namespace pixmerle {

// Writes `raster` to `file_name` (54 + 4 x W x H bytes; a raster without pixels gives an
// empty file). Never replaces an existing file (AlreadyExists) and never leaves a partial
// one. Errors are raised as they are, e.g. "Cannot create file "%s". %s".
// `work` is told the rows encoded and looked at between them (image_work.h).
WriteResult BMPSaveToFile(const Raster& raster, const std::filesystem::path& file_name,
                          const ImageWork& work = ImageWork::unwatched());

// The file's bytes held in memory.
std::vector<std::uint8_t> bmp_bytes(const Raster& raster);

}  // namespace pixmerle
