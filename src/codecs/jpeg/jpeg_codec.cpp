#include "codecs/jpeg/jpeg_codec.h"

#include "codecs/format_writer.h"
#include "codecs/jpeg/jpeg_decoder.h"
#include "codecs/jpeg/jpeg_writer.h"
#include "codecs/signature.h"

namespace pixmerle {
namespace {

constexpr std::string_view kExtensions[] = {"jpg", "jpeg"};
constexpr std::string_view kMimeTypes[] = {"image/jpeg"};

bool recognises(std::span<const std::uint8_t> head) {
    return starts_with_signature(head, "\xFF\xD8\xFF");
}

EncodeSettings coding(const WriterOptions& options) { return options.encode; }

constexpr FormatWriter<EncodeSettings> kWriter = {
    .coding = coding, .save = JPGSaveToFile, .bytes = jpeg_bytes};

}  // namespace

// What its writer reads.
constexpr const FormatOption* kJpegOptions[] = {&kQualityOption, &kSubsamplingOption,
                                                &kProgressiveOption};

// The JPEG stream is held whole before it is written; at quality 90 it stays within 3
// bytes a pixel.
const Codec kJpegCodec = {
    .format = ImageFormat::Jpeg,
    .name = "JPG",
    .extensions = kExtensions,
    .mime_types = kMimeTypes,
    .recognises = recognises,
    .open = stream_jpeg,
    .decode = decode_jpeg,
    .write = write_with<kWriter>,
    .encode = encode_with<kWriter>,
    .writer_need = {3, 0},
    .options = kJpegOptions,
    .carries_metadata = true,
};

}  // namespace pixmerle
