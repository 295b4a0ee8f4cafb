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

// A GIF stores its sides in 16 bits.
inline constexpr std::string_view kGifTooLarge =
    "Image too large for GIF: width and height may be at most 65535 pixels";

}  // namespace pixmerle::writer_texts
