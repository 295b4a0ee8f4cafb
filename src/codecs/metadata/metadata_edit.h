// The user's choice of what a source's metadata becomes in its output, and the edit that
// makes a source's blocks true of the output: its pixels upright and at their new size.
// EXIF, XMP and IPTC are parsed and rewritten with Exiv2; a block that does not parse is
// left out and named, never an error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/pixels/metadata_blocks.h"

namespace pixmerle {

enum class MetadataChoice : std::uint8_t {
    Remove,               // nothing but the pixels (the plain writers' bytes)
    Keep,                 // every block carried over, edited for the output
    KeepWithoutLocation,  // as Keep, less the place and the personal data (below)
};

struct EditedMetadata {
    MetadataBlocks blocks;
    // The blocks left out because they were damaged: "EXIF", "XMP", "IPTC".
    std::vector<std::string> damaged;
    // The EXIF tags left out so that the block fits a JPEG segment (exif_encoding.h).
    std::vector<std::string> too_large_exif_tags;
    // A note for each block left out unread for its size ("XMP left out: ...").
    std::vector<std::string> too_large;
};

// Exiv2's XMP toolkit takes time that grows with the square of the properties under one
// node (10,000 take seconds, 150,000 minutes): a packet beyond either bound is left out
// unread, so that no file spends more than a fraction of a second on its XMP. Its
// properties are counted as its XML elements and attributes, a bound on them.
inline constexpr std::size_t kMaxXmpBytes = std::size_t{1} << 20;
inline constexpr std::size_t kMaxXmpProperties = 5000;

// `source` as the output of `width` x `height` upright pixels carries it:
// - EXIF: Orientation 1 (where present), PixelXDimension/PixelYDimension set, the image
//   width and length where present, the embedded thumbnail removed;
// - XMP: tiff:Orientation 1 and tiff:ImageWidth/ImageLength, exif:PixelXDimension/
//   PixelYDimension updated where present;
// - IPTC, comments and text entries as they are;
// an XMP packet beyond kMaxXmpBytes or kMaxXmpProperties is left out and noted.
// KeepWithoutLocation also removes what a property's name says is a place, a person's
// contact details or what identifies one camera or image (private_names.h): in EXIF the
// GPS directory, the maker notes (they hold serial numbers and sometimes places) and
// each tag so named; in XMP, in any namespace, each property one of whose path steps is
// so named (a structure or array goes whole: CreatorContactInfo, LocationShown); in IPTC
// each dataset so named; PNG text entries whose keyword is so named.
// Remove gives nothing. Thread-safe.
EditedMetadata edit_for_output(const MetadataBlocks& source, MetadataChoice choice, int width,
                               int height);

}  // namespace pixmerle
