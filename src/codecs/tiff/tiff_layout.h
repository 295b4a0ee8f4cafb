// How the first directory of a TIFF stores its samples, as its tags say (libtiff's
// defaults where a tag is missing), and the user's words for a layout no reader here takes.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <string>

namespace pixmerle {

struct TiffLayout {
    std::uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    std::uint16_t bits = 1;
    std::uint16_t samples = 1;
    std::uint16_t format = SAMPLEFORMAT_UINT;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    std::uint16_t inkset = INKSET_CMYK;
    std::uint16_t compression = COMPRESSION_NONE;
    std::uint16_t first_extra = EXTRASAMPLE_UNSPECIFIED;  // the first extra sample's kind
};

TiffLayout tiff_layout(TIFF* tiff);

// "Unsupported TIFF layout: 32-bit floating-point samples", "Unsupported TIFF layout:
// RGB, 3 samples of 32 bits", ...: what keeps `layout` from being read, in the program's
// words.
std::string unsupported_tiff_layout(const TiffLayout& layout);

}  // namespace pixmerle
