/*
 * Maps image formats to their writer functions and extensions through one table, kWriters.
 * Extension lookups scan the table in order and compare ASCII letters without regard to case,
 * while format lookups take the entry whose format matches. output_format_for prefers a chosen
 * format and otherwise derives one from the text after the source name's last dot. writer_for then
 * returns that entry's writer, except that WebP output of a lossless source gets the lossless
 * writer.
 */
#include "batch/writer_choice.h"

#include <algorithm>
#include <array>
#include <string>

#include "batch/bmp_writer.h"
#include "batch/gif_writer.h"
#include "batch/heif_writer.h"
#include "batch/jpeg_writer.h"
#include "batch/path_text.h"
#include "batch/png_writer.h"
#include "batch/tiff_writer.h"
#include "batch/webp_writer.h"

namespace pixmerle {
namespace {

struct FormatWriter {
    ImageFormat format;
    ImageWriter writer;
    // An entry with one extension leaves the second empty; format_for_extension_text skips empty
    // ones so an empty text never matches.
    std::string_view extensions[2];  // lower case, without the dot; the first is the output's
};

// The captureless lambdas adapt writers that take a Raster pointer to the ImageWriter signature
// and convert to plain function pointers.
const std::array<FormatWriter, 8> kWriters = {{
    {ImageFormat::Jpeg,
     [](const Raster& r, const std::filesystem::path& p) { return JPGSaveToFile(&r, p); },
     {"jpg", "jpeg"}},
    {ImageFormat::Png,
     [](const Raster& r, const std::filesystem::path& p) { return PNGSaveToFile(&r, p); },
     {"png"}},
    {ImageFormat::Bmp, BMPSaveToFile, {"bmp"}},
    {ImageFormat::Gif,
     [](const Raster& r, const std::filesystem::path& p) { return GIFSaveToFile(&r, p); },
     {"gif"}},
    {ImageFormat::Webp, WEBPSaveToFile, {"webp"}},
    {ImageFormat::Tiff, TIFFSaveToFile, {"tif", "tiff"}},
    {ImageFormat::Heic, HEICSaveToFile, {"heic", "heif"}},
    {ImageFormat::Avif, AVIFSaveToFile, {"avif"}},
}};

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        // Only A to Z are lowered, and texts of different lengths never compare equal.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// Expects `format` to be one of the table's eight formats, since the found entry is used without
// checking.
const FormatWriter& entry_for(ImageFormat format) {
    return *std::ranges::find(kWriters, format, &FormatWriter::format);
}

}  // namespace

std::optional<ImageFormat> format_for_extension_text(std::string_view text) {
    for (const FormatWriter& entry : kWriters)
        for (std::string_view extension : entry.extensions)
            if (!extension.empty() && equal_ignoring_case(extension, text)) return entry.format;
    return std::nullopt;
}

std::optional<ImageFormat> output_format_for(const std::filesystem::path& source,
                                             std::optional<ImageFormat> chosen) {
    if (chosen) return chosen;
    const std::string name = utf8_from_path(source.filename());
    // The last dot decides: "photo.backup.JPG" gives "JPG", so Jpeg, while "archive." gives an
    // empty text that matches no entry.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return std::nullopt;
    return format_for_extension_text(std::string_view(name).substr(dot + 1));
}

ImageWriter writer_for(ImageFormat format, bool lossless_source) {
    // Checked before the table, whose WebP entry holds the lossy writer.
    if (format == ImageFormat::Webp && lossless_source) return WEBPLosslessSaveToFile;
    return entry_for(format).writer;
}

std::string_view output_extension(ImageFormat format) { return entry_for(format).extensions[0]; }

}  // namespace pixmerle
