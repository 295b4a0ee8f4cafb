// Where an image's output goes: the output-folder text exactly as entered, the native
// separator (added even when the text already ends in one), then the source's file name
// with its extension; or, when the batch converts to a chosen format, with that format's
// extension in place of the source's (IMG_0001.HEIC becomes IMG_0001.jpg; a name without
// one gets it appended).
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "base/file_types.h"

namespace pixmerle {

std::filesystem::path output_path_for(std::string_view output_dir_text,
                                      const std::filesystem::path& source,
                                      std::optional<ImageFormat> chosen = std::nullopt);

// True when anything, even a dangling link, already holds the name: the batch never
// replaces it.
bool output_name_taken(const std::filesystem::path& output);

}  // namespace pixmerle
