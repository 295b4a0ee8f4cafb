// The TIFF tags that carry metadata: XMP (700), IPTC-IIM (33723) and the ICC profile
// (34675). The EXIF directory of a TIFF is neither read nor written here.
#pragma once

#include <tiffio.h>

#include "codecs/metadata/output_metadata.h"
#include "imaging/pixels/metadata_blocks.h"

namespace pixmerle {

// The XMP packet and IPTC records of the current directory.
MetadataBlocks tiff_metadata_blocks(TIFF* tiff);

// Sets the profile, XMP and IPTC tags of the directory being written.
void set_metadata_tags(TIFF* tiff, const OutputMetadata& metadata);

}  // namespace pixmerle
