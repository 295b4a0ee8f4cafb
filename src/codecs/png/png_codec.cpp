#include "codecs/png/png_codec.h"

#include "codecs/png/png_decoder.h"
#include "codecs/png/png_writer.h"
#include "codecs/signature.h"
#include "codecs/writer_errors.h"

namespace pixmerle {
namespace {

constexpr std::string_view kMimeTypes[] = {"image/png"};

bool recognises(std::span<const std::uint8_t> head) {
    return starts_with_signature(head, "\x89PNG\r\n\x1A\n");
}

PngCoding coding(const WriterOptions& options) {
    return {.level = options.encode.png_level, .alpha = options.alpha};
}

WriteResult write(const Raster& raster, const std::filesystem::path& output,
                  const WriterOptions& options) {
    const WriterThreadsScope threads(options.threads);
    if (options.final_rows != nullptr) {
        // DrawingAbandoned passes through as it is: the drawing's error is the one to tell.
        return with_error_prefix([&] {
            return PNGSaveToFile(raster, output, *options.final_rows, coding(options),
                                 options.metadata, *options.work);
        });
    }
    return with_error_prefix([&] {
        return PNGSaveToFile(raster, output, coding(options), options.metadata, *options.work);
    });
}

std::vector<std::uint8_t> encode(const Raster& raster, const WriterOptions& options) {
    const WriterThreadsScope threads(options.threads);
    return with_error_prefix(
        [&] { return png_bytes(raster, coding(options), options.metadata, *options.work); });
}

}  // namespace

// What its writer reads.
constexpr const FormatOption* kPngOptions[] = {&kPngLevelOption, &kAlphaOption};

// The filtered rows and the compressed chunks stay within 3 bytes a pixel, 4 with alpha.
const Codec kPngCodec = {
    .format = ImageFormat::Png,
    .name = "PNG",
    .mime_types = kMimeTypes,
    .recognises = recognises,
    .open = stream_png,
    .decode = decode_png,
    .write = write,
    .encode = encode,
    .writer_need = {3, 0, 1},
    .options = kPngOptions,
    .writes_as_drawn = true,
    .carries_metadata = true,
};

}  // namespace pixmerle
