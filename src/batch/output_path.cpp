#include "batch/output_path.h"

#include <system_error>

#include "base/path_text.h"

namespace pixmerle {

std::filesystem::path output_path_for(std::string_view output_dir_text,
                                      const std::filesystem::path& source) {
    std::filesystem::path output = path_from_utf8(output_dir_text);
    output += std::filesystem::path::preferred_separator;
    output += source.filename();
    return output;
}

bool output_name_taken(const std::filesystem::path& output) {
    // A failed look-up counts as free: the write that follows reports the real reason.
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(output, ignored));
}

}  // namespace pixmerle
