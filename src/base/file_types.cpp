/*
 * Looks up image formats in the kFileTypes table: by an extension compared without regard to ASCII
 * case, by the text after a file name's last dot, and back from a format to its extensions, to
 * whether it has a type box, or to its first listed extension.
 */
#include "base/file_types.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/path_text.h"

namespace pixmerle {

std::optional<ImageFormat> format_for_extension(std::string_view extension) {
    const auto type = std::ranges::find_if(kFileTypes, [&](const FileType& t) {
        return equal_ignoring_ascii_case(t.extension, extension);
    });
    if (type == kFileTypes.end()) return std::nullopt;
    return type->format;
}

std::optional<ImageFormat> format_for_file_name(const std::filesystem::path& file) {
    const std::string name = utf8_from_path(file.filename());
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return std::nullopt;
    // "photo.JPG" gives "JPG", which matches the "jpg" row and yields Jpeg; a name without a dot,
    // such as "README", gives nullopt.
    return format_for_extension(std::string_view(name).substr(dot + 1));
}

std::vector<std::string_view> extensions_of(ImageFormat format) {
    std::vector<std::string_view> extensions;
    for (const FileType& type : kFileTypes)
        if (type.format == format) extensions.push_back(type.extension);
    return extensions;
}

bool has_type_box(ImageFormat format) {
    return std::ranges::find(kTypeBoxFormats, format) != kTypeBoxFormats.end();
}

std::string_view output_extension(ImageFormat format) {
    // Each of the eight formats has a row, so the find never reaches end(); the first row of a
    // format wins, so Tiff gives "tif".
    return std::ranges::find(kFileTypes, format, &FileType::format)->extension;
}

}  // namespace pixmerle
