// Where an image's output goes: the output-folder text exactly as entered, the native
// separator (added even when the text already ends in one), the source's subfolder (the
// source's place in a folder it was given with, output_folder.h), then the name that the
// pattern gives (output_name.h). With the default pattern that is the source's file name;
// when the batch converts to a chosen format, its extension is that format's
// (IMG_0001.HEIC becomes IMG_0001.jpg; a name without one gets it appended).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/file_types.h"
#include "batch/run/output_name.h"
#include "platform/file_publish.h"

namespace pixmerle {

// The name of the folder that holds `source` ({folder}): its last part once the path is made
// absolute; kRootFolder for a file in the root folder.
std::string source_folder_name(const std::filesystem::path& source);

// The output's file name for `source` by `pattern` (free of problems); `fields` gives the
// row, the size, the rule and the photo's data, the name, extension and folder come from
// `source` and `chosen`.
// Throws Error when `source` names no file ("Trip/") or the pattern gives no plain file name.
std::string output_file_name(const std::filesystem::path& source, std::optional<ImageFormat> chosen,
                             std::string_view pattern, NameFields fields = {});

// <output folder text>/<subfolder>/<file name>; an empty subfolder is the folder itself.
std::filesystem::path output_path_in(std::string_view output_dir_text,
                                     const std::filesystem::path& subfolder,
                                     const std::string& file_name);

// The default pattern's output in the output folder itself.
std::filesystem::path output_path_for(std::string_view output_dir_text,
                                      const std::filesystem::path& source,
                                      std::optional<ImageFormat> chosen = std::nullopt);

// Where an output named `unnumbered` (in `folder`) goes when the name `number` gave is
// taken: the same name numbered from number + 1 on (numbered_name), for ever.
NextName numbered_names(std::filesystem::path folder, std::string unnumbered, unsigned number);

// True when anything, even a dangling link, already holds the name: the batch never
// replaces it.
bool output_name_taken(const std::filesystem::path& output);

// The format `source`'s output is written in: `chosen` when there is one, otherwise the
// format its extension names (nullopt for an extension no writer serves).
std::optional<ImageFormat> output_format_for(const std::filesystem::path& source,
                                             std::optional<ImageFormat> chosen);

}  // namespace pixmerle
