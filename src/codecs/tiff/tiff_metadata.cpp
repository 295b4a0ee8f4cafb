#include "codecs/tiff/tiff_metadata.h"

#include <cstdint>

namespace pixmerle {

MetadataBlocks tiff_metadata_blocks(TIFF* tiff) {
    MetadataBlocks blocks;
    std::uint32_t size = 0;
    const char* xmp = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_XMLPACKET, &size, &xmp) == 1 && xmp != nullptr)
        blocks.xmp.assign(xmp, size);
    // libtiff gives this tag as bytes, whatever type the file stores it as.
    std::uint32_t bytes = 0;
    const std::uint8_t* iptc = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_RICHTIFFIPTC, &bytes, &iptc) == 1 && iptc != nullptr)
        blocks.iptc.assign(iptc, iptc + bytes);
    return blocks;
}

void set_metadata_tags(TIFF* tiff, const OutputMetadata& metadata) {
    if (!metadata.icc_profile.empty()) {
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE,
                     static_cast<std::uint32_t>(metadata.icc_profile.size()),
                     metadata.icc_profile.data());
    }
    const MetadataBlocks& blocks = metadata.blocks;
    if (!blocks.xmp.empty()) {
        TIFFSetField(tiff, TIFFTAG_XMLPACKET, static_cast<std::uint32_t>(blocks.xmp.size()),
                     blocks.xmp.data());
    }
    if (!blocks.iptc.empty()) {
        TIFFSetField(tiff, TIFFTAG_RICHTIFFIPTC, static_cast<std::uint32_t>(blocks.iptc.size()),
                     blocks.iptc.data());
    }
}

}  // namespace pixmerle
