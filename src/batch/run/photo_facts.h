// What a source says about itself for its output's name ({date}, {time}, {camera}), read
// from its header: the dry run names an output exactly as the run does.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "batch/run/image_pipeline.h"
#include "batch/run/output_name.h"

namespace pixmerle {

// The EXIF that the source's codec reads only when asked (Codec::read_exif); empty, with
// the reason in `notes` when it cannot be read.
std::vector<std::uint8_t> exif_on_request(const std::filesystem::path& source,
                                          std::vector<std::string>& notes);

// The facts of an opened image (PreparedImage::sized): its EXIF's DateTimeOriginal, Make
// and Model (a still source's header, or what its codec reads on request, as for an
// animation), the date falling back to the file's modification time.
PhotoFacts photo_facts(const PreparedImage& image);

}  // namespace pixmerle
