// BMP output: 32 bits per pixel, uncompressed, rows bottom-up, a 14-byte file header and
// a 40-byte info header, no colour table. The fourth byte of every pixel is written as
// 255, so readers that take it as alpha show the image opaque.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "codecs/metadata/output_metadata.h"
#include "codecs/write_result.h"
#include "imaging/pixels/image_work.h"
#include "imaging/pixels/raster.h"

namespace pixmerle {

// BMP reads no option: its coding is empty, there for the writer shape of format_writer.h,
// as is `metadata` (BMP carries none; always null).
struct BmpCoding {};

// Writes `raster` to `file_name` (54 + 4 x W x H bytes; a raster without pixels gives an
// empty file). Never replaces an existing file (AlreadyExists) and never leaves a partial
// one. Errors are raised as they are, e.g. "Cannot create file "%s". %s".
// `work` is told the rows encoded and looked at between them (image_work.h).
WriteResult BMPSaveToFile(const Raster& raster, const std::filesystem::path& file_name,
                          const BmpCoding& coding = {}, OutputMetadata* metadata = nullptr,
                          const ImageWork& work = ImageWork::unwatched());

// The file's bytes held in memory. Nothing is published and the copy is not watched: `work`
// is taken for the writer shape and not looked at.
std::vector<std::uint8_t> bmp_bytes(const Raster& raster, const BmpCoding& coding = {},
                                    OutputMetadata* metadata = nullptr,
                                    const ImageWork& work = ImageWork::unwatched());

}  // namespace pixmerle
