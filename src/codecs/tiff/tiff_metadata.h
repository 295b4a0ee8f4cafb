// The TIFF tags that carry metadata: XMP (700), IPTC-IIM (33723) and the ICC profile
// (34675), set through libtiff; and the EXIF tags, added by Exiv2 to the finished file
// (libtiff cannot write a directory from an EXIF block). A TIFF source's own EXIF tags
// are read by Exiv2 from the whole file, only when asked for (tiff_exif_block).
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <span>
#include <vector>

#include "codecs/metadata/output_metadata.h"
#include "imaging/pixels/metadata_blocks.h"

namespace pixmerle {

// The XMP packet and IPTC records of the current directory.
MetadataBlocks tiff_metadata_blocks(TIFF* tiff);

// The EXIF of the TIFF file `file` as an EXIF block (MetadataBlocks::exif) that any
// format can carry: the first directory's descriptive tags (camera, date, orientation,
// copyright, ...) with its EXIF, GPS and interoperability directories and maker notes;
// the tags that describe the file's own pixels (size, samples, strips or tiles,
// compression, colours) and its other directories (pages, thumbnails) left out, as are
// the XMP, IPTC and profile tags, which are blocks of their own. Empty when it has none.
// Throws Error when Exiv2 cannot read the file's directories (damaged). Takes the file's
// bytes to change them: its XMP packet is hidden from Exiv2, which would parse it.
std::vector<std::uint8_t> tiff_exif_block(std::vector<std::uint8_t> file);

// Sets the profile, XMP and IPTC tags of the directory being written.
void set_metadata_tags(TIFF* tiff, const OutputMetadata& metadata);

// `file`, a finished TIFF, with `metadata`'s EXIF tags added to its first directory (its
// own image tags stay as they are); unchanged, with the block listed in left_out, when
// Exiv2 cannot do it.
std::vector<std::uint8_t> with_exif(std::vector<std::uint8_t> file, OutputMetadata& metadata);

}  // namespace pixmerle
