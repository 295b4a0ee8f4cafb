// EXIF blocks written with Exiv2. Its encoder fits a block into one JPEG segment by leaving
// out, with only a warning, the largest tags (over 20 KiB, unknown ones over 4 KiB); the
// tags it left out are named here, so that the run can say so.
#pragma once

#include <exiv2/exif.hpp>
#include <string>
#include <vector>

namespace pixmerle {

// `data` as an EXIF block (a TIFF structure) in `order`; the key of each tag the encoder
// left out for its size is added to `too_large`.
Exiv2::Blob encoded_exif(const Exiv2::ExifData& data, Exiv2::ByteOrder order,
                         std::vector<std::string>& too_large);

}  // namespace pixmerle
