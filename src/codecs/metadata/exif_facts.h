// What an EXIF block says about when and with what a photo was taken, for output names.
// A damaged block, or a tag missing or malformed, leaves its fact unknown: never an error.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>

namespace pixmerle {

struct ExifFacts {
    // DateTimeOriginal ("YYYY:MM:DD HH:MM:SS"), as the camera's clock showed it.
    std::optional<std::tm> taken;
    std::string make;   // Make, trimmed
    std::string model;  // Model, trimmed
};

// `tiff`: the EXIF block as a TIFF structure (MetadataBlocks::exif).
ExifFacts exif_facts(std::span<const std::uint8_t> tiff);

}  // namespace pixmerle
