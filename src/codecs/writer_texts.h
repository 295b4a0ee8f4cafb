// Every text the output writers show the user, in one place so tests compare against the
// same constants. The classic program's messages (cannot create or write a file) stay in its
// English; the others are Chinese in the code, English in po/en.po (base/user_text.h).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/path_text.h"
#include "base/user_text.h"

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
    return std::string(N_("JPEG 错误 #")) + std::to_string(message_code);
}

// The encoders need at least one pixel in each direction; `format` names the format ("WebP").
inline std::string without_pixels(std::string_view format) {
    return std::string(format) + std::string(N_("：图像至少要有一个像素"));
}

// A WebP stores its sides in 14 bits.
inline constexpr UserText kWebpTooLarge = N_("图像对 WebP 来说太大：宽和高最多 16383 像素");

// The library behind a writer refused the image; `reason` is its own message.
inline std::string encoder_error(std::string_view format, std::string_view reason) {
    return std::string(format) + std::string(N_(" 编码器错误：")) + std::string(reason);
}

// A GIF stores its sides in 16 bits.
inline constexpr UserText kGifTooLarge = N_("图像对 GIF 来说太大：宽和高最多 65535 像素");

}  // namespace pixmerle::writer_texts
