// The PNG chunks that carry metadata: eXIf, the XMP packet in a text chunk
// "XML:com.adobe.xmp" (iTXt, or tEXt or zTXt as some writers have it; always written as
// iTXt), the other text chunks (tEXt, zTXt, iTXt) and iCCP, read into MetadataBlocks and
// written back from them. A tEXt or zTXt "Comment" is a comment, as JPEG's COM is; comments are
// written as tEXt "Comment". IPTC, which PNG has
// no chunk for, goes as ImageMagick and exiftool keep it: zTXt "Raw profile type iptc";
// such raw profiles of EXIF, XMP and IPTC are read as those blocks.
#pragma once

#include <png.h>

#include <array>
#include <cstdint>
#include <vector>

#include "codecs/metadata/output_metadata.h"
#include "imaging/pixels/metadata_blocks.h"

namespace pixmerle {

// The blocks of the chunks libpng has read (those before the image data).
MetadataBlocks png_metadata_blocks(png_structp png, png_infop info);

struct PngChunk {
    std::array<char, 4> type;
    std::vector<std::uint8_t> data;
};

// The chunks that carry `metadata`, to go between IHDR and the image data: iCCP, eXIf,
// the XMP packet, IPTC, then the text entries and comments. A text whose keyword PNG cannot
// hold (empty or over 79 bytes) is left out.
std::vector<PngChunk> png_metadata_chunks(const OutputMetadata& metadata);

}  // namespace pixmerle
