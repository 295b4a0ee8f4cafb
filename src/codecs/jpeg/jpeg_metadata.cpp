/*
 * Reads the metadata carried by JPEG APP1, APP13 and COM segments into MetadataBlocks, and builds
 * those segments back from the blocks. On reading, a segment is taken by its marker together with
 * its identifier prefix; the identifier is stripped, and only the first EXIF, XMP or IPTC block is
 * kept. On writing, each block gets its identifier back in front. A segment whose data would
 * exceed kMaxSegmentData is named in left_out instead of being written.
 */
#include "codecs/jpeg/jpeg_metadata.h"

#include <algorithm>
#include <string_view>

#include "codecs/metadata/photoshop_resources.h"

namespace pixmerle {
namespace {

constexpr int kApp1 = 0xE1;
constexpr int kApp13 = 0xED;
constexpr int kComment = 0xFE;

// The explicit lengths keep the trailing NULs as part of each identifier; a string_view built from
// the literal alone would stop at the first NUL.
constexpr std::string_view kExifId{"Exif\0\0", 6};
constexpr std::string_view kXmpId{"http://ns.adobe.com/xap/1.0/\0", 29};
constexpr std::string_view kPhotoshopId{"Photoshop 3.0\0", 14};

// The size test comes first, so std::equal never reads past the end of a short segment.
bool starts_with(std::span<const std::uint8_t> data, std::string_view id) {
    return data.size() >= id.size() && std::equal(id.begin(), id.end(), data.begin());
}

// Gives the identifier followed by the payload, which is the layout a segment's data takes after
// its length field.
std::vector<std::uint8_t> with_id(std::string_view id, std::span<const std::uint8_t> payload) {
    std::vector<std::uint8_t> data(id.begin(), id.end());
    data.insert(data.end(), payload.begin(), payload.end());
    return data;
}

}  // namespace

void read_jpeg_segment(int marker, std::span<const std::uint8_t> data, MetadataBlocks& blocks) {
    if (marker == kApp1 && starts_with(data, kExifId)) {
        // An EXIF segment holding only its identifier leaves exif empty, so a later EXIF segment
        // can still fill it.
        if (blocks.exif.empty()) blocks.exif.assign(data.begin() + kExifId.size(), data.end());
    } else if (marker == kApp1 && starts_with(data, kXmpId)) {
        if (blocks.xmp.empty()) blocks.xmp.assign(data.begin() + kXmpId.size(), data.end());
    } else if (marker == kApp13 && starts_with(data, kPhotoshopId)) {
        // Only the resource data after the identifier is passed on, and the IPTC part it yields
        // becomes the block.
        if (blocks.iptc.empty()) blocks.iptc = iptc_of_resources(data.subspan(kPhotoshopId.size()));
    } else if (marker == kComment) {
        // Every comment segment is kept, in file order, including empty ones.
        blocks.comments.emplace_back(data.begin(), data.end());
    }
}

std::vector<JpegSegment> jpeg_segments_for(OutputMetadata& metadata) {
    std::vector<JpegSegment> segments;
    const MetadataBlocks& blocks = metadata.blocks;
    // The size tested includes the identifier. An EXIF block of 65528 bytes becomes 65534 with its
    // 6-byte prefix, which exceeds 65533, so it is listed as "EXIF left out: too large for a JPEG
    // segment".
    const auto add = [&](int marker, std::vector<std::uint8_t> data, const char* name) {
        if (data.size() <= kMaxSegmentData)
            segments.push_back({marker, std::move(data)});
        else
            metadata.left_out.push_back(std::string(name) +
                                        " left out: too large for a JPEG segment");
    };
    if (!blocks.exif.empty()) add(kApp1, with_id(kExifId, blocks.exif), "EXIF");
    if (!blocks.xmp.empty()) {
        const auto* xmp = reinterpret_cast<const std::uint8_t*>(blocks.xmp.data());
        add(kApp1, with_id(kXmpId, {xmp, blocks.xmp.size()}), "XMP");
    }
    if (!blocks.iptc.empty())
        add(kApp13, with_id(kPhotoshopId, iptc_resource(blocks.iptc)), "IPTC");
    for (const std::string& comment : blocks.comments) {
        const auto* text = reinterpret_cast<const std::uint8_t*>(comment.data());
        // Comments are written as they are, with no identifier in front.
        add(kComment, {text, text + comment.size()}, "comment");
    }
    return segments;
}

}  // namespace pixmerle
