#include "codecs/tiff/tiff_codec.h"

#include "codecs/file_bytes.h"
#include "codecs/signature.h"
#include "codecs/tiff/tiff_decoder.h"
#include "codecs/tiff/tiff_metadata.h"
#include "codecs/tiff/tiff_writer.h"
#include "codecs/writer_errors.h"

namespace pixmerle {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kMimeTypes[] = {"image/tiff"};

// Classic and BigTIFF headers, either byte order.
bool recognises(std::span<const std::uint8_t> head) {
    return starts_with_signature(head, "II*\0"sv) || starts_with_signature(head, "MM\0*"sv) ||
           starts_with_signature(head, "II+\0"sv) || starts_with_signature(head, "MM\0+"sv);
}

TiffCoding coding(const WriterOptions& options) {
    return {.compression = options.encode.tiff_compression, .alpha = options.alpha};
}

WriteResult write(const Raster& raster, const std::filesystem::path& output,
                  const WriterOptions& options) {
    return with_error_prefix([&] {
        return TIFFSaveToFile(raster, output, coding(options), options.metadata, *options.work);
    });
}

std::vector<std::uint8_t> encode(const Raster& raster, const WriterOptions& options) {
    return with_error_prefix(
        [&] { return tiff_bytes(raster, coding(options), options.metadata, *options.work); });
}

std::vector<std::uint8_t> read_exif(const std::filesystem::path& path) {
    return tiff_exif_block(read_file_bytes(path));
}

}  // namespace

// What its writer reads.
constexpr const FormatOption* kTiffOptions[] = {&kTiffCompressionOption, &kAlphaOption};

const Codec kTiffCodec = {
    .format = ImageFormat::Tiff,
    .name = "TIFF",
    .mime_types = kMimeTypes,
    .recognises = recognises,
    .open = stream_tiff,
    .decode = decode_tiff,
    .write = write,
    .encode = encode,
    // A fourth sample a pixel with alpha.
    .writer_need = {3, 0, 1},
    .options = kTiffOptions,
    .carries_metadata = true,
    .read_exif = read_exif,
};

}  // namespace pixmerle
