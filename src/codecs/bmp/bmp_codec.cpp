/*
 * Registers BMP as a Codec. A file is recognised by its leading "BM" bytes, the codec lists the
 * bmp extension and the image/bmp type, and reading is done whole or row by row by the BMP
 * decoder. Writing and encoding go through the shared FormatWriter helpers with BMP's own save and
 * byte functions.
 */
#include "codecs/bmp/bmp_codec.h"

#include "codecs/bmp/bmp_decoder.h"
#include "codecs/bmp/bmp_writer.h"
#include "codecs/format_writer.h"
#include "codecs/signature.h"

namespace pixmerle {
namespace {

constexpr std::string_view kExtensions[] = {"bmp"};
constexpr std::string_view kMimeTypes[] = {"image/bmp"};

bool recognises(std::span<const std::uint8_t> head) { return starts_with_signature(head, "BM"); }

// BMP writing uses none of the writer options, so the coding is always the default one.
BmpCoding coding(const WriterOptions&) { return {}; }

// The BMP writer's errors have always reached the user as they are, without the prefix.
constexpr FormatWriter<BmpCoding> kWriter = {
    .coding = coding, .save = BMPSaveToFile, .bytes = bmp_bytes, .error_prefix = false};

}  // namespace

const Codec kBmpCodec = {
    .format = ImageFormat::Bmp,
    .name = "BMP",
    .extensions = kExtensions,
    .mime_types = kMimeTypes,
    .recognises = recognises,
    .open = stream_bmp,
    .decode = decode_bmp,
    .write = write_with<kWriter>,
    .encode = encode_with<kWriter>,
    .writer_need = {3, 0},
};

}  // namespace pixmerle
