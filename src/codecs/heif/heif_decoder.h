// HEIF decoding with libheif: HEIC (HEVC, through libde265) and AVIF (AV1, through
// dav1d). The primary image, with the file's cropping, rotation and mirroring applied
// by libheif; alpha where the file has it; more than 8 bits per sample reduced to 8. The
// embedded ICC profile, or one built from the nclx colour description, goes to the
// metadata for the sRGB conversion.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "base/file_types.h"
#include "codecs/source_file.h"
#include "codecs/whole_image_decoder.h"
#include "imaging/pixels/image.h"

namespace pixmerle {

// Heic or Avif when `bytes` start like a HEIF file (an "ftyp" box whose major or a
// compatible brand is a HEIF brand, heif_boxes.h): Avif for the AV1 brands, Heic for the
// others.
std::optional<ImageFormat> sniff_heif(std::span<const std::uint8_t> bytes);

// Throws Error(reason) for data that is not a complete HEIF image, and for an image that
// decodes to another size than its header gives. Every size the boxes declare is checked
// against the pixel limit before libheif reads them. A file of image sequences without a
// still image is refused as such (libheif reads none).
Image decode_heif(std::span<const std::uint8_t> bytes);

// The header of `file`, its boxes read by libheif and nothing decoded: the primary image's
// size as libheif gives it (the size decode_heif gives), and its decode_need.
// Throws decode_heif's errors for what it reads, the pixel limit included. Leaves the file
// at its start.
WholeImageHeader heif_header(SourceFile& file);

// The primary image's EXIF item in the file at `path` as MetadataBlocks::exif holds it, the
// file read whole and its boxes by libheif, nothing decoded (Codec::read_exif). Throws
// decode_heif's errors for what it reads, and the file's read error.
std::vector<std::uint8_t> read_heif_exif(const std::filesystem::path& path);

}  // namespace pixmerle
