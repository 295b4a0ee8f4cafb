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

WriteResult write(const Raster& raster, const std::filesystem::path& output,
                  const WriterOptions& options) {
    const WriterThreadsScope threads(options.threads);
    if (options.final_rows != nullptr) {
        // DrawingAbandoned passes through as it is: the drawing's error is the one to tell.
        return with_error_prefix([&] {
            return PNGSaveToFile(raster, output, *options.final_rows, options.metadata,
                                 *options.work);
        });
    }
    return with_error_prefix(
        [&] { return PNGSaveToFile(raster, output, options.metadata, *options.work); });
}

}  // namespace

// The filtered rows and the compressed chunks stay within 3 bytes a pixel.
const Codec kPngCodec = {
    .format = ImageFormat::Png,
    .name = "PNG",
    .mime_types = kMimeTypes,
    .recognises = recognises,
    .open = stream_png,
    .decode = decode_png,
    .write = write,
    .writer_need = {3, 0},
    .writes_as_drawn = true,
    .carries_metadata = true,
};

}  // namespace pixmerle
