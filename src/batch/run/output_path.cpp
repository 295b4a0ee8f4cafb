#include "batch/run/output_path.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "base/file_types.h"
#include "base/path_text.h"

namespace pixmerle {

std::filesystem::path output_path_for(std::string_view output_dir_text,
                                      const std::filesystem::path& source,
                                      std::optional<ImageFormat> chosen) {
    std::filesystem::path output = path_from_utf8(output_dir_text);
    output += std::filesystem::path::preferred_separator;
    if (!chosen) {
        output += source.filename();
        return output;
    }
    // The extension is the text from the last "." on, as the writer choice reads it.
    std::string name = utf8_from_path(source.filename());
    name = name.substr(0, std::min(name.rfind('.'), name.size()));
    output += path_from_utf8(name + "." + std::string(output_extension(*chosen)));
    return output;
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
