#include "batch/run/output_path.h"

#include <string>
#include <system_error>

#include "base/error.h"
#include "base/path_text.h"
#include "codecs/registry.h"

namespace pixmerle {

std::string source_folder_name(const std::filesystem::path& source) {
    std::error_code ignored;
    std::filesystem::path whole = std::filesystem::absolute(source, ignored);
    if (whole.empty()) whole = source;
    const std::filesystem::path folder = whole.lexically_normal().parent_path().filename();
    return folder.empty() ? std::string(kRootFolder) : utf8_from_path(folder);
}

std::string output_file_name(const std::filesystem::path& source, std::optional<ImageFormat> chosen,
                             std::string_view pattern, NameFields fields) {
    if (!source.has_filename())
        throw Error("\"" + utf8_from_path(source) + "\" names no file: nothing to resize");
    const std::string file_name = utf8_from_path(source.filename());
    // The extension is the text from the last "." on, as the writer choice reads it.
    const NameParts parts = split_extension(file_name);
    fields.name = parts.name;
    fields.extension = chosen ? output_extension(*chosen) : parts.extension;
    const std::string folder = source_folder_name(source);
    fields.folder = folder;
    return expand_name_pattern(pattern, fields);
}

std::filesystem::path output_path_in(std::string_view output_dir_text,
                                     const std::filesystem::path& subfolder,
                                     const std::string& file_name) {
    // Joined as text, then parsed once: libstdc++'s path += of a path of several parts
    // leaves some of them out of the path's list of parts (lexically_relative, iteration).
    std::filesystem::path::string_type output = path_from_utf8(output_dir_text).native();
    output += std::filesystem::path::preferred_separator;
    if (!subfolder.empty()) {
        output += subfolder.native();
        output += std::filesystem::path::preferred_separator;
    }
    output += path_from_utf8(file_name).native();
    return output;
}

std::filesystem::path output_path_for(std::string_view output_dir_text,
                                      const std::filesystem::path& source,
                                      std::optional<ImageFormat> chosen) {
    return output_path_in(output_dir_text, {},
                          output_file_name(source, chosen, kDefaultNamePattern));
}

NextName numbered_names(std::filesystem::path folder, std::string unnumbered, unsigned number) {
    return [folder = std::move(folder), unnumbered = std::move(unnumbered),
            number](const std::filesystem::path&) mutable {
        return folder / path_from_utf8(numbered_name(unnumbered, ++number));
    };
}

bool output_name_taken(const std::filesystem::path& output) {
    // A failed look-up counts as free: the write that follows reports the real reason.
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(output, ignored));
}

std::optional<ImageFormat> output_format_for(const std::filesystem::path& source,
                                             std::optional<ImageFormat> chosen) {
    if (chosen) return chosen;
    return format_for_file_name(source);
}

}  // namespace pixmerle
