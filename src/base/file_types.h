// The file types the program knows: one row per extension, naming the image format
// whose decoder reads it and whose writer writes it. The batch's writer choice, the
// preview's decoder choice by type text, the command line's --format and the open
// dialog's patterns and type boxes all come from here.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace pixmerle {

enum class ImageFormat { Jpeg, Png, Gif, Bmp, Webp, Tiff, Heic, Avif };

struct FileType {
    std::string_view extension;  // lower case, without the dot
    ImageFormat format;
};

// In the open dialog's order; a format's first extension is the one a converted output takes.
inline constexpr std::array kFileTypes = {
    FileType{"jpg", ImageFormat::Jpeg},  FileType{"jpeg", ImageFormat::Jpeg},
    FileType{"png", ImageFormat::Png},   FileType{"bmp", ImageFormat::Bmp},
    FileType{"gif", ImageFormat::Gif},   FileType{"webp", ImageFormat::Webp},
    FileType{"heic", ImageFormat::Heic}, FileType{"heif", ImageFormat::Heic},
    FileType{"avif", ImageFormat::Avif}, FileType{"avifs", ImageFormat::Avif},
    FileType{"tif", ImageFormat::Tiff},  FileType{"tiff", ImageFormat::Tiff},
};

// The formats that the open dialog has a type check box for, in the boxes' order (JPG,
// PNG, BMP, GIF). Files of every other format are always offered and always taken.
inline constexpr std::array kTypeBoxFormats = {ImageFormat::Jpeg, ImageFormat::Png,
                                               ImageFormat::Bmp, ImageFormat::Gif};

// True when `format` has a type check box (kTypeBoxFormats).
bool has_type_box(ImageFormat format);

// The format an extension (without the dot) names, compared without regard to case.
std::optional<ImageFormat> format_for_extension(std::string_view extension);

// The format the extension of `file`'s name names: the text after its last ".", a
// leading one included (".png" is a PNG).
std::optional<ImageFormat> format_for_file_name(const std::filesystem::path& file);

// Every extension of `format`, in table order: {"jpg", "jpeg"}.
std::vector<std::string_view> extensions_of(ImageFormat format);

// The extension a converted output of `format` takes: "jpg", "png", "tif", "heic", ...
std::string_view output_extension(ImageFormat format);

}  // namespace pixmerle
