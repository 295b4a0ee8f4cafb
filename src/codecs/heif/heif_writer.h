// HEIF output through libheif: HEIC (HEVC, encoded by x265) or AVIF (AV1, encoded by
// aom), lossy at quality 90 unless asked otherwise, 8 bits, 4:2:0 chroma, opaque (the
// fourth byte is not alpha) unless asked to write it as an alpha plane, with libheif's
// sRGB colour description (nclx) and no metadata unless it is kept.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "codecs/metadata/output_metadata.h"
#include "codecs/write_result.h"
#include "imaging/pixels/image_work.h"
#include "imaging/pixels/raster.h"

namespace pixmerle {

struct HeifCoding {
    int quality = 90;    // 1..100
    bool alpha = false;  // the fourth byte is straight alpha
};

// Write `raster` to `file_name`. Never replace an existing file (AlreadyExists) and never
// leave a partial one. A raster without pixels and an encoder this libheif lacks are
// ordinary errors, raised before any file is created.
// With `metadata`, its profile ("prof" colour), EXIF and XMP items go with the image
// (HEIF holds no IPTC block nor comments: those are not carried). The encode is one
// library call: `work` is looked at once it returns, before the file is published
// (image_work.h).
WriteResult write_heic(const Raster& raster, const std::filesystem::path& file_name,
                       const HeifCoding& settings = {}, OutputMetadata* metadata = nullptr,
                       const ImageWork& work = ImageWork::unwatched());
WriteResult write_avif(const Raster& raster, const std::filesystem::path& file_name,
                       const HeifCoding& settings = {}, OutputMetadata* metadata = nullptr,
                       const ImageWork& work = ImageWork::unwatched());

// The files' bytes held in memory, with the same errors. Nothing is published, so the
// work is not looked at (it is taken for the writer shape of format_writer.h).
std::vector<std::uint8_t> heic_bytes(const Raster& raster, const HeifCoding& settings,
                                     OutputMetadata* metadata = nullptr,
                                     const ImageWork& work = ImageWork::unwatched());
std::vector<std::uint8_t> avif_bytes(const Raster& raster, const HeifCoding& settings,
                                     OutputMetadata* metadata = nullptr,
                                     const ImageWork& work = ImageWork::unwatched());

}  // namespace pixmerle
