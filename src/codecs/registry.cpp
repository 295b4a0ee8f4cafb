/*
 * Answers format and extension lookups from the single kCodecs list. Order matters:
 * codec_recognising returns the first codec whose recognises() accepts the head, and
 * format_for_extension returns the first codec that lists the extension.
 */
#include "codecs/registry.h"

#include <algorithm>
#include <array>
#include <string>

#include "base/ascii.h"
#include "base/path_text.h"
#include "codecs/bmp/bmp_codec.h"
#include "codecs/gif/gif_codec.h"
#include "codecs/heif/heif_codec.h"
#include "codecs/jpeg/jpeg_codec.h"
#include "codecs/png/png_codec.h"
#include "codecs/tiff/tiff_codec.h"
#include "codecs/webp/webp_codec.h"

namespace pixmerle {
namespace {

// The one registration of every codec, in the open dialog's order.
const std::array kCodecs = {
    &kJpegCodec, &kPngCodec,  &kBmpCodec,  &kGifCodec,
    &kWebpCodec, &kHeicCodec, &kAvifCodec, &kTiffCodec,
};

}  // namespace

const Codec& codec_for(ImageFormat format) {
    // Requires a format registered in kCodecs, because the result of find is dereferenced
    // unchecked.
    return **std::ranges::find(kCodecs, format, &Codec::format);
}

std::span<const Codec* const> all_codecs() { return kCodecs; }

const Codec* codec_recognising(std::span<const std::uint8_t> head) {
    const auto found =
        std::ranges::find_if(kCodecs, [&](const Codec* codec) { return codec->recognises(head); });
    return found == kCodecs.end() ? nullptr : *found;
}

std::optional<ImageFormat> format_for_extension(std::string_view extension) {
    for (const Codec* codec : kCodecs)
        for (const std::string_view own : codec->extensions)
            if (equal_ignoring_ascii_case(own, extension)) return codec->format;
    return std::nullopt;
}

std::optional<ImageFormat> format_for_file_name(const std::filesystem::path& file) {
    const std::string name = utf8_from_path(file.filename());
    // Finds the last dot, so "photo.tar.png" yields "png". A name ending in "." yields an empty
    // extension.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return std::nullopt;
    return format_for_extension(std::string_view(name).substr(dot + 1));
}

std::span<const std::string_view> extensions_of(ImageFormat format) {
    return codec_for(format).extensions;
}

// Returns the first extension listed, for example "jpg" from {"jpg", "jpeg"}. The list must not be
// empty.
std::string_view output_extension(ImageFormat format) { return extensions_of(format).front(); }

}  // namespace pixmerle
