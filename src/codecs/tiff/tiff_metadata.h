// The TIFF tags that carry metadata: XMP (700), IPTC-IIM (33723) and the ICC profile
// (34675), set through libtiff; and the EXIF tags, added by Exiv2 to the finished file
// (libtiff cannot write a directory from an EXIF block). A TIFF source's own EXIF
// directory is not read.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <vector>

#include "codecs/metadata/output_metadata.h"
#include "imaging/pixels/metadata_blocks.h"

namespace pixmerle {

// The XMP packet and IPTC records of the current directory.
MetadataBlocks tiff_metadata_blocks(TIFF* tiff);

// Sets the profile, XMP and IPTC tags of the directory being written.
void set_metadata_tags(TIFF* tiff, const OutputMetadata& metadata);

// `file`, a finished TIFF, with `metadata`'s EXIF tags added to its first directory (its
// own image tags stay as they are); unchanged, with the block listed in left_out, when
// Exiv2 cannot do it.
std::vector<std::uint8_t> with_exif(std::vector<std::uint8_t> file, OutputMetadata& metadata);

}  // namespace pixmerle
