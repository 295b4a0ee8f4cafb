// The JPEG segments that carry metadata: APP1 "Exif", APP1 XMP, APP13 "Photoshop 3.0"
// (its IPTC-IIM resource) and COM, read into MetadataBlocks and written back from them.
// A segment holds at most kMaxSegmentData bytes after its length; a block that does not
// fit is left out and named (extended XMP is not written).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "codecs/metadata/output_metadata.h"
#include "imaging/pixels/metadata_blocks.h"

namespace pixmerle {

inline constexpr std::size_t kMaxSegmentData = 65533;

// Takes what one saved segment (`marker`, its data after the length) carries into
// `blocks`: the first of each kind; others are passed over.
void read_jpeg_segment(int marker, std::span<const std::uint8_t> data, MetadataBlocks& blocks);

struct JpegSegment {
    int marker;
    std::vector<std::uint8_t> data;
};

// The segments that carry `metadata`'s blocks, in the order a reader expects them
// (EXIF, XMP, IPTC, comments). A block too large for a segment is listed in
// metadata.left_out instead.
std::vector<JpegSegment> jpeg_segments_for(OutputMetadata& metadata);

}  // namespace pixmerle
