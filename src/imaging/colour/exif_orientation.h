// The orientation tag of an EXIF block. Every offset and count is checked against the
// block; a damaged, truncated or absurd block gives Upright (the image is shown as
// stored), never an error.
#pragma once

#include <cstdint>
#include <span>

#include "imaging/pixels/image_metadata.h"

namespace pixmerle {

// `tiff` is the TIFF structure itself ("II*\0" or "MM\0*", then IFD0), as a PNG eXIf
// chunk holds it. Reads tag 0x0112 of IFD0: a SHORT (or LONG) of count 1 from 1 to 8.
Orientation exif_orientation(std::span<const std::uint8_t> tiff);

// `payload` is a JPEG APP1 segment's data: "Exif\0\0" then the TIFF structure. Upright
// for any other APP1 (XMP, for one).
Orientation exif_orientation_of_app1(std::span<const std::uint8_t> payload);

}  // namespace pixmerle
