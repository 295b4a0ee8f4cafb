// The one list of codecs, one per image format (base/file_types.h), and the file types
// derived from their records: which format an extension names, and the other way round.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/file_types.h"
#include "codecs/codec.h"

namespace pixmerle {

const Codec& codec_for(ImageFormat format);

// Every codec, in the open dialog's order of types: JPG, PNG, BMP, GIF, WebP, HEIC, AVIF,
// TIFF.
std::span<const Codec* const> all_codecs();

// The codec whose files start like `head` (codec.h: kHeadBytes), or null.
const Codec* codec_recognising(std::span<const std::uint8_t> head);

// The format an extension (without the dot) names, compared without regard to case.
std::optional<ImageFormat> format_for_extension(std::string_view extension);

// The format the extension of `file`'s name names: the text after its last ".", a
// leading one included (".png" is a PNG).
std::optional<ImageFormat> format_for_file_name(const std::filesystem::path& file);

// Every extension of `format` (Codec::extensions): {"jpg", "jpeg"}.
std::span<const std::string_view> extensions_of(ImageFormat format);

// The extension a converted output of `format` takes: "jpg", "png", "tif", "heic", ...
std::string_view output_extension(ImageFormat format);

}  // namespace pixmerle
