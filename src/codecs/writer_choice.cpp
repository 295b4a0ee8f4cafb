/*
 * The batch's single entry point to the writers. It picks the output format, either the one chosen
 * for the batch or the one the source's extension names. It then calls that format's save
 * function. Most calls go through with_error_prefix, so an Error from the writer comes back with
 * kErrorPrefix in front of its message. A failed allocation is first turned into an ordinary
 * Error, so it gets the prefix too.
 */
#include "codecs/writer_choice.h"

#include <string>

#include "base/error.h"
#include "codecs/bmp/bmp_writer.h"
#include "codecs/gif/gif_writer.h"
#include "codecs/heif/heif_writer.h"
#include "codecs/jpeg/jpeg_writer.h"
#include "codecs/png/png_writer.h"
#include "codecs/tiff/tiff_writer.h"
#include "codecs/webp/webp_writer.h"

namespace pixmerle {
namespace {

// allocation_failure_as_error runs inside the try block, so the Error it makes from a failed
// allocation is caught and prefixed like any other.
template <class Save>
WriteResult with_error_prefix(Save&& save) {
    try {
        return allocation_failure_as_error(save);
    } catch (const Error& failure) {
        throw Error(std::string(kErrorPrefix) + failure.what());
    }
}

}  // namespace

std::optional<ImageFormat> output_format_for(const std::filesystem::path& source,
                                             std::optional<ImageFormat> chosen) {
    // A chosen format always wins. Otherwise the result comes from the source's file name and is
    // nullopt when no writer serves that extension.
    if (chosen) return chosen;
    return format_for_file_name(source);
}

WriteResult save_image_file(ImageFormat format, const Raster* raster,
                            const std::filesystem::path& output, bool lossless_source) {
    // A null raster writes nothing and throws nothing.
    if (raster == nullptr) return WriteResult::NoRaster;
    switch (format) {
        case ImageFormat::Png:
            return with_error_prefix([&] { return PNGSaveToFile(*raster, output); });
        case ImageFormat::Jpeg:
            return with_error_prefix([&] { return JPGSaveToFile(*raster, output); });
        case ImageFormat::Gif:
            return with_error_prefix([&] { return GIFSaveToFile(*raster, output); });
        case ImageFormat::Bmp:
            // The BMP writer is not wrapped, so its errors reach the caller without the prefix.
            return BMPSaveToFile(*raster, output);
        case ImageFormat::Webp:
            return with_error_prefix([&] {
                // A lossless source is written as lossless WebP; any other source is written as
                // lossy WebP.
                return lossless_source ? WEBPLosslessSaveToFile(*raster, output)
                                       : WEBPSaveToFile(*raster, output);
            });
        case ImageFormat::Tiff:
            return with_error_prefix([&] { return TIFFSaveToFile(*raster, output); });
        case ImageFormat::Heic:
            return with_error_prefix([&] { return HEICSaveToFile(*raster, output); });
        case ImageFormat::Avif:
            return with_error_prefix([&] { return AVIFSaveToFile(*raster, output); });
    }
    // Reached only for a format value outside the cases listed above.
    throw Error("No writer for this image format");
}

WriteResult save_png_as_drawn(const Raster& raster, const std::filesystem::path& output,
                              const FinalRows& final_rows) {
    return with_error_prefix([&] { return PNGSaveToFile(raster, output, final_rows); });
}

}  // namespace pixmerle
