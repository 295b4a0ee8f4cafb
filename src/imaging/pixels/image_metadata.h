// What a decoder learns from a file's header, before any pixel, about how its pixels are
// meant to be shown (the stored orientation and the colour space), and the descriptive
// metadata it carries. The decoded pixels are
// always stored as the file stores them; finish_for_viewing (viewing.h) turns a redrawn
// raster upright and into sRGB from these facts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/pixels/metadata_blocks.h"

namespace pixmerle {

// The EXIF orientation values: how the stored rows map onto what a viewer shows.
enum class Orientation : std::uint8_t {
    Upright = 1,      // as stored
    MirrorX = 2,      // mirrored left to right
    Rotate180 = 3,    // turned half round
    MirrorY = 4,      // mirrored top to bottom
    Transpose = 5,    // mirrored about the main diagonal
    RotateRight = 6,  // shown turned 90 degrees clockwise
    Transverse = 7,   // mirrored about the other diagonal
    RotateLeft = 8,   // shown turned 90 degrees anticlockwise
};

// True when the shown image has the stored height as its width.
constexpr bool swaps_sides(Orientation orientation) {
    return static_cast<int>(orientation) >= static_cast<int>(Orientation::Transpose);
}

// The samples the file stores, before the decoder expands them to BGRA.
enum class ColourModel : std::uint8_t {
    Rgb,   // colour samples (including palettes)
    Grey,  // one grey sample; the BGRA pixels have B = G = R
    Cmyk,  // inks; the decoder has already converted them to BGRA
};

// The largest embedded profile read (real ones reach a few MiB); a PNG's compressed
// profile is inflated no further than this.
inline constexpr std::size_t kMaxIccProfileBytes = std::size_t{16} << 20;

struct ImageMetadata {
    Orientation orientation = Orientation::Upright;
    ColourModel model = ColourModel::Rgb;
    // The embedded ICC profile of the BGRA pixels as decoded; empty for untagged and
    // sRGB-declared files and once the decoder itself has converted the pixels (CMYK).
    std::vector<std::uint8_t> icc_profile;
    // What the file carries beside: EXIF, XMP, IPTC, comments (metadata_blocks.h).
    MetadataBlocks blocks;
};

}  // namespace pixmerle
