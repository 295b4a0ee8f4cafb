// What a writer embeds beside the pixels when the user keeps a source's metadata or its
// colours (WriterOptions::metadata), already edited for this output (metadata_edit.h).
// A writer embeds what its format can carry and lists what it could not.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/pixels/metadata_blocks.h"

namespace pixmerle {

struct OutputMetadata {
    MetadataBlocks blocks;
    // The source's colour profile, embedded because its colours were kept; empty when the
    // output is in sRGB.
    std::vector<std::uint8_t> icc_profile;
    // Filled by the writer: each block it left out and why ("XMP left out: too large for a
    // JPEG segment").
    std::vector<std::string> left_out;
};

}  // namespace pixmerle
