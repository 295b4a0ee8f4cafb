// Decoding source files, by content through the codec registry (registry.h): a file's
// first bytes pick its codec. Every failure is an ordinary Error; no input may crash or
// allocate more than the pixel limit allows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "base/error.h"
#include "base/file_types.h"
#include "codecs/codec.h"
#include "imaging/pixels/image.h"

namespace pixmerle {

// The format whose signature starts `bytes`, if any.
std::optional<ImageFormat> sniff_format(std::span<const std::uint8_t> bytes);

// The format whose signature starts the file at `path` (the codec open_source would
// pick), if any. Throws open_source's open error.
std::optional<ImageFormat> content_format(const std::filesystem::path& path);

// Decodes with the codec of `format`. Throws Error(reason) when the bytes are not a
// valid image of that format.
Image decode_as(ImageFormat format, std::span<const std::uint8_t> bytes);

// Decodes by content. Throws Error(reason) for unknown or invalid data.
Image decode_bytes(std::span<const std::uint8_t> bytes);

// Reads the file and decodes it by content. Throws an Error whose message names the file
// and the reason:
//   Cannot open file "<path>". <system message>     the file cannot be opened or read
//   Cannot decode image "<path>". <reason>          the bytes are not a decodable image
// (<path> as given, UTF-8; <reason> is the codec's Error message.)
Image decode_file(const std::filesystem::path& path);

// decode_file's decoding message for the file at `path`: Cannot decode image "<path>".
// <reason's message>.
Error decode_error(const std::filesystem::path& path, const Error& reason);

// The reason alone of decode_error's `message` for the file at `path`, for a line that
// names the file already; any other message as it is.
std::string_view decode_reason(const std::filesystem::path& path, std::string_view message);

// The batch's decode for one redraw: opens the file once, picks its codec by content and
// reads its header (so its size, orientation and memory need are known), with
// decode_file's two messages, the decoding one from whichever call meets the fault (here,
// start() or next_row()). Each codec decides what it reads as the rows are drawn and what
// it decodes whole at start().
std::unique_ptr<SourceDecoder> open_source(const std::filesystem::path& path);

// The animation in the file at `path`, for a format that holds animations (codec.h:
// open_animation), its frames counted; null for any other format. Throws open_source's
// errors, and next() the decoding one.
std::unique_ptr<AnimationReader> open_animation_source(const std::filesystem::path& path);

// The same with the codec of `format`, whatever the content (the preview's choice by type
// text).
std::unique_ptr<SourceDecoder> open_source_as(const std::filesystem::path& path,
                                              ImageFormat format);

// The preview's choice by type text: an extension of a codec (registry.h), compared
// without regard to case; anything else has no decoder.
std::optional<ImageFormat> format_for_type_text(std::string_view type_text);

}  // namespace pixmerle
