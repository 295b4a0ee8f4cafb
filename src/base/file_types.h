// The file types the program knows: one row per extension, naming the image format
// whose decoder reads it and whose writer writes it. The batch's writer choice, the
// preview's decoder choice by type text and the open dialog's patterns all come from here.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pixmerle {

enum class ImageFormat { Jpeg, Png, Gif, Bmp };

struct FileType {
    std::string_view extension;  // lower case, without the dot
    ImageFormat format;
};

// In the open dialog's order: the patterns of one format follow this order.
inline constexpr std::array kFileTypes = {
    FileType{"jpg", ImageFormat::Jpeg}, FileType{"jpeg", ImageFormat::Jpeg},
    FileType{"png", ImageFormat::Png},  FileType{"bmp", ImageFormat::Bmp},
    FileType{"gif", ImageFormat::Gif},
};

// The format an extension (without the dot) names, compared without regard to case.
std::optional<ImageFormat> format_for_extension(std::string_view extension);

// The format the extension of `file`'s name names: the text after its last ".", a
// leading one included (".png" is a PNG).
std::optional<ImageFormat> format_for_file_name(const std::filesystem::path& file);

// The open dialog's patterns of `format`, each with its trailing ";": "*.jpg;*.jpeg;".
std::string dialog_patterns(ImageFormat format);

}  // namespace pixmerle
