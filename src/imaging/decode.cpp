/*
 * Picks a decoder either from the file's leading bytes or from a format the caller names, and
 * returns the decoded Image. decode_file reads the whole file first and prefixes the path to any
 * decoding Error. format_for_type_text maps type names to formats regardless of letter case.
 */
#include "imaging/decode.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "imaging/bmp_decoder.h"
#include "imaging/error.h"
#include "imaging/file_bytes.h"
#include "imaging/gif_decoder.h"
#include "imaging/heif_decoder.h"
#include "imaging/jpeg_decoder.h"
#include "imaging/png_decoder.h"
#include "imaging/tiff_decoder.h"
#include "imaging/webp_decoder.h"

namespace pixmerle {
namespace {

using namespace std::string_view_literals;

// Input shorter than the signature never matches. Each char is compared as an unsigned byte, so
// "\xFF" matches 0xFF even where char is signed. Because the signature is a string_view, NUL bytes
// inside an sv literal count as part of it.
bool starts_with(std::span<const std::uint8_t> bytes, std::string_view signature) {
    return bytes.size() >= signature.size() &&
           std::equal(signature.begin(), signature.end(), bytes.begin(),
                      [](char s, std::uint8_t b) { return static_cast<std::uint8_t>(s) == b; });
}

// Each char is cast to unsigned char before tolower, because passing a negative char value to
// tolower is undefined.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::optional<ImageFormat> sniff_format(std::span<const std::uint8_t> bytes) {
    // Checks run in order and the first match wins.
    if (starts_with(bytes, "\xFF\xD8\xFF")) return ImageFormat::Jpeg;
    if (starts_with(bytes, "\x89PNG\r\n\x1A\n")) return ImageFormat::Png;
    if (starts_with(bytes, "GIF87a") || starts_with(bytes, "GIF89a")) return ImageFormat::Gif;
    if (starts_with(bytes, "BM")) return ImageFormat::Bmp;
    // RIFF is followed by four size bytes, then WEBP at offset 8. The size check keeps subspan(8)
    // within the span for short input.
    if (starts_with(bytes, "RIFF") && bytes.size() >= 12 && starts_with(bytes.subspan(8), "WEBP"))
        return ImageFormat::Webp;
    // Classic and BigTIFF headers, either byte order.
    if (starts_with(bytes, "II*\0"sv) || starts_with(bytes, "MM\0*"sv) ||
        starts_with(bytes, "II+\0"sv) || starts_with(bytes, "MM\0+"sv))
        return ImageFormat::Tiff;
    // HEIF and AVIF are tried last; sniff_heif decides between them.
    if (const std::optional<ImageFormat> heif = sniff_heif(bytes)) return heif;
    return std::nullopt;
}

Image decode_as(ImageFormat format, std::span<const std::uint8_t> bytes) {
    // A value not listed in the switch reaches the throw below.
    switch (format) {
        case ImageFormat::Jpeg:
            return decode_jpeg(bytes);
        case ImageFormat::Png:
            return decode_png(bytes);
        case ImageFormat::Gif:
            return decode_gif(bytes);
        case ImageFormat::Bmp:
            return decode_bmp(bytes);
        case ImageFormat::Webp:
            return decode_webp(bytes);
        case ImageFormat::Tiff:
            return decode_tiff(bytes);
        // HEIC and AVIF share one decoder.
        case ImageFormat::Heic:
        case ImageFormat::Avif:
            return decode_heif(bytes);
    }
    throw Error("Unknown image format");
}

Image decode_bytes(std::span<const std::uint8_t> bytes) {
    const std::optional<ImageFormat> format = sniff_format(bytes);
    // Only the content is consulted, never the file name.
    if (!format) throw Error("Unknown image format");
    return decode_as(*format, bytes);
}

Image decode_file(const std::filesystem::path& path) {
    // This read is outside the try, so its errors are not prefixed; their messages already name
    // the path.
    const std::vector<std::uint8_t> bytes = read_file_bytes(path);
    try {
        return decode_bytes(bytes);
    } catch (const Error& error) {
        // Only Error is caught and prefixed; any other exception passes through unchanged.
        throw Error("Cannot decode image \"" + path_text(path) + "\". " + error.what());
    }
}

// Requires an exact match, ignoring case, against the eleven names. "JPEG" gives Jpeg and "heif"
// gives Heic, but ".png" gives nullopt because a leading dot is not stripped.
std::optional<ImageFormat> format_for_type_text(std::string_view type_text) {
    struct TypeName {
        std::string_view text;
        ImageFormat format;
    };
    static constexpr std::array<TypeName, 11> kTypes = {{{"bmp", ImageFormat::Bmp},
                                                         {"jpg", ImageFormat::Jpeg},
                                                         {"jpeg", ImageFormat::Jpeg},
                                                         {"png", ImageFormat::Png},
                                                         {"gif", ImageFormat::Gif},
                                                         {"webp", ImageFormat::Webp},
                                                         {"tif", ImageFormat::Tiff},
                                                         {"tiff", ImageFormat::Tiff},
                                                         {"heic", ImageFormat::Heic},
                                                         {"heif", ImageFormat::Heic},
                                                         {"avif", ImageFormat::Avif}}};
    for (const TypeName& type : kTypes)
        if (equals_ignoring_case(type_text, type.text)) return type.format;
    return std::nullopt;
}

Image load_file_as(const std::filesystem::path& path, ImageFormat format) {
    // Sniffing is skipped and the path is not added to errors.
    return decode_as(format, read_file_bytes(path));
}

}  // namespace pixmerle
