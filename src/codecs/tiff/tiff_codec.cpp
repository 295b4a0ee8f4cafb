/*
 * Describes TIFF to the codec table as a Codec. Files are recognised by their header signature.
 * They are decoded whole or as streamed rows through the TIFF decoder. They are written or encoded
 * through a FormatWriter whose coding holds only the TIFF compression and alpha options. EXIF is
 * read from the whole file's bytes.
 */
#include "codecs/tiff/tiff_codec.h"

#include "codecs/file_bytes.h"
#include "codecs/format_writer.h"
#include "codecs/signature.h"
#include "codecs/tiff/tiff_decoder.h"
#include "codecs/tiff/tiff_metadata.h"
#include "codecs/tiff/tiff_writer.h"

namespace pixmerle {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kExtensions[] = {"tif", "tiff"};
constexpr std::string_view kMimeTypes[] = {"image/tiff"};

// Classic and BigTIFF headers, either byte order.
bool recognises(std::span<const std::uint8_t> head) {
    return starts_with_signature(head, "II*\0"sv) || starts_with_signature(head, "MM\0*"sv) ||
           starts_with_signature(head, "II+\0"sv) || starts_with_signature(head, "MM\0+"sv);
}

// Only these two settings reach the writer, the same two listed in kTiffOptions.
TiffCoding coding(const WriterOptions& options) {
    return {.compression = options.encode.tiff_compression, .alpha = options.alpha};
}

constexpr FormatWriter<TiffCoding> kWriter = {
    .coding = coding, .save = write_tiff, .bytes = tiff_bytes};

// Reads the entire file into memory, not just its header, before looking for the EXIF block.
std::vector<std::uint8_t> read_exif(const std::filesystem::path& path) {
    return tiff_exif_block(read_file_bytes(path));
}

}  // namespace

// What its writer reads.
constexpr const FormatOption* kTiffOptions[] = {&kTiffCompressionOption, &kAlphaOption};

const Codec kTiffCodec = {
    .format = ImageFormat::Tiff,
    .name = "TIFF",
    .extensions = kExtensions,
    .mime_types = kMimeTypes,
    .recognises = recognises,
    .open = stream_tiff,
    .decode = decode_tiff,
    .write = write_with<kWriter>,
    .encode = encode_with<kWriter>,
    // A fourth sample a pixel with alpha.
    .writer_need = {3, 0, 1},
    .options = kTiffOptions,
    .carries_metadata = true,
    .read_exif = read_exif,
};

}  // namespace pixmerle
