// Every text the output writers show the user, in one place so tests compare against the
// same constants.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/path_text.h"

namespace pixmerle::writer_texts {

// The output file could not be created (missing folder, no rights, a refused name).
inline std::string cannot_create_file(const std::filesystem::path& file,
                                      std::string_view system_message) {
    return "Cannot create file \"" + utf8_from_path(file) + "\". " + std::string(system_message);
}

// The output file was created but its bytes could not all be stored (e.g. a full disk).
inline std::string cannot_write_file(const std::filesystem::path& file,
                                     std::string_view system_message) {
    return "Cannot write file \"" + utf8_from_path(file) + "\". " + std::string(system_message);
}

// libjpeg gave up; it names the failure only by its message number.
inline std::string jpeg_error(int message_code) {
    return "JPEG error #" + std::to_string(message_code);
}

// A PNG needs at least one pixel in each direction.
inline constexpr std::string_view kPngWithoutPixels = "A PNG image must have at least one pixel";

// The WebP, HEIC, AVIF and TIFF encoders need at least one pixel in each direction;
// `format` names the format ("WebP").
inline std::string without_pixels(std::string_view format) {
    return "A " + std::string(format) + " image must have at least one pixel";
}

// A WebP stores its sides in 14 bits.
inline constexpr std::string_view kWebpTooLarge =
    "Image too large for WebP: width and height may be at most 16383 pixels";

// The library behind a writer refused the image; `reason` is its own message.
inline std::string encoder_error(std::string_view format, std::string_view reason) {
    return std::string(format) + " encoder error: " + std::string(reason);
}

// A GIF stores its sides in 16 bits.
inline constexpr std::string_view kGifTooLarge =
    "Image too large for GIF: width and height may be at most 65535 pixels";

}  // namespace pixmerle::writer_texts
