// What a HEIF file's boxes say before libheif reads it: the brands of its "ftyp" box,
// which tell a HEIF file and its coding apart from other ISO media files, and the sizes
// its image items declare ("ispe"), which the pixel limit is checked against before
// libheif allocates anything. Every size and offset is checked against the data; a
// damaged box ends the walk, never an error.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/file_types.h"
#include "codecs/read_at.h"

namespace pixmerle {

struct HeifBrands {
    ImageFormat format;  // Avif for the AV1 brands, Heic for the others
    // A brand of image sequences (msf1, avis, hevc, ...) is among them: the file may
    // hold an animation, which libheif does not read.
    bool sequence;
};

// The brands of the "ftyp" box `head` starts with, when its major or a compatible brand
// is one of HEIF's: the major brand decides the coding, a generic one ("mif1", "msf1")
// leaves it to the compatible brands. Nullopt for anything else.
std::optional<HeifBrands> heif_brands(std::span<const std::uint8_t> head);

struct DeclaredSize {
    std::uint32_t width;
    std::uint32_t height;
};

// Every size an "ispe" property of the "meta" box declares, in file order, from data of
// `size` bytes that `read` gives.
std::vector<DeclaredSize> declared_image_sizes(const ReadAt& read, std::uint64_t size);

// The primary item's size as a viewer shows it: its "ispe" size, turned by each "irot"
// and cut by each "clap" in the order the item lists its properties, wherever its "ispe"
// stands among them (a transform listed before it still applies to the image it
// declares). A crop is its rounded clean aperture, within the image it cuts. Nullopt
// where the boxes do not tell (no primary item, no "ispe" for it, a damaged box).
std::optional<DeclaredSize> primary_shown_size(const ReadAt& read, std::uint64_t size);

}  // namespace pixmerle
