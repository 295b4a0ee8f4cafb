#include "codecs/jpeg/jpeg_codec.h"

#include "codecs/jpeg/jpeg_decoder.h"
#include "codecs/jpeg/jpeg_writer.h"
#include "codecs/signature.h"
#include "codecs/writer_errors.h"

namespace pixmerle {
namespace {

constexpr std::string_view kMimeTypes[] = {"image/jpeg"};

bool recognises(std::span<const std::uint8_t> head) {
    return starts_with_signature(head, "\xFF\xD8\xFF");
}

WriteResult write(const Raster& raster, const std::filesystem::path& output,
                  const WriterOptions& options) {
    return with_error_prefix([&] {
        return JPGSaveToFile(raster, output, options.encode, options.metadata, *options.work);
    });
}

std::vector<std::uint8_t> encode(const Raster& raster, const WriterOptions& options) {
    return with_error_prefix(
        [&] { return jpeg_bytes(raster, options.encode, options.metadata, *options.work); });
}

}  // namespace

// What its writer reads.
constexpr const FormatOption* kJpegOptions[] = {&kQualityOption, &kSubsamplingOption,
                                                &kProgressiveOption};

// The JPEG stream is held whole before it is written; at quality 90 it stays within 3
// bytes a pixel.
const Codec kJpegCodec = {
    .format = ImageFormat::Jpeg,
    .name = "JPG",
    .mime_types = kMimeTypes,
    .recognises = recognises,
    .open = stream_jpeg,
    .decode = decode_jpeg,
    .write = write,
    .encode = encode,
    .writer_need = {3, 0},
    .options = kJpegOptions,
    .carries_metadata = true,
};

}  // namespace pixmerle
