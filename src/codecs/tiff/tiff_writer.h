// TIFF output through libtiff: one page of 8-bit RGB (the fourth byte is not alpha) or,
// when asked, RGBA with unassociated alpha; contiguous samples, LZW with horizontal
// differencing unless Deflate (also differenced) or no compression is asked, strips of
// about 8 KiB, little-endian, and only the tags a reader needs (no resolution, software or
// date).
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

struct TiffCoding {
    TiffCompression compression = TiffCompression::Lzw;
    bool alpha = false;  // the fourth byte is straight alpha
};

// Writes `raster` to `file_name`. Never replaces an existing file (AlreadyExists) and
// never leaves a partial one. A raster without pixels is an ordinary error, raised before
// any file is created. With `metadata`, its profile, XMP, IPTC and EXIF tags are added
// (tiff_metadata.h), and what could not be is listed in its left_out.
// `work` is told the rows encoded and looked at between them (image_work.h).
WriteResult write_tiff(const Raster& raster, const std::filesystem::path& file_name,
                       const TiffCoding& coding = {}, OutputMetadata* metadata = nullptr,
                       const ImageWork& work = ImageWork::unwatched());

// The file's bytes held in memory, with the same errors.
std::vector<std::uint8_t> tiff_bytes(const Raster& raster, const TiffCoding& coding,
                                     OutputMetadata* metadata = nullptr,
                                     const ImageWork& work = ImageWork::unwatched());

}  // namespace pixmerle
