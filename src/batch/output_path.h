// Where an image's output goes: the output-folder text exactly as entered, the native
// separator (added even when the text already ends in one), then the source's file name
// with its extension.
#pragma once

#include <filesystem>
#include <string_view>

namespace pixmerle {

std::filesystem::path output_path_for(std::string_view output_dir_text,
                                      const std::filesystem::path& source);

// True when anything, even a dangling link, already holds the name: the batch never
// replaces it.
bool output_name_taken(const std::filesystem::path& output);

}  // namespace pixmerle
