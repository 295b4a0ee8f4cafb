/*
 * Registers PNG as a codec. Files are recognised by their signature and decoded by the libpng
 * decoder, and images are written through a FormatWriter whose coding takes its compression level
 * and alpha choice from the writer options.
 */
#include "codecs/png/png_codec.h"

#include "codecs/format_writer.h"
#include "codecs/png/png_decoder.h"
#include "codecs/png/png_writer.h"
#include "codecs/signature.h"

namespace pixmerle {
namespace {

constexpr std::string_view kExtensions[] = {"png"};
constexpr std::string_view kMimeTypes[] = {"image/png"};

// True when the leading bytes match the PNG file signature.
bool recognises(std::span<const std::uint8_t> head) {
    return starts_with_signature(head, "\x89PNG\r\n\x1A\n");
}

// Maps writer options to PNG coding: the level comes from the encode settings, the alpha choice as
// given.
PngCoding coding(const WriterOptions& options) {
    return {.level = options.encode.png_level, .alpha = options.alpha};
}

constexpr FormatWriter<PngCoding> kWriter = {
    .coding = coding, .save = PNGSaveToFile, .bytes = png_bytes, .save_as_drawn = PNGSaveToFile};

}  // namespace

// What its writer reads.
constexpr const FormatOption* kPngOptions[] = {&kPngLevelOption, &kAlphaOption};

// The filtered rows and the compressed chunks stay within 3 bytes a pixel, 4 with alpha.
const Codec kPngCodec = {
    .format = ImageFormat::Png,
    .name = "PNG",
    .extensions = kExtensions,
    .mime_types = kMimeTypes,
    .recognises = recognises,
    .open = stream_png,
    .decode = decode_png,
    .write = write_with<kWriter>,
    .encode = encode_with<kWriter>,
    .writer_need = {3, 0, 1},
    .options = kPngOptions,
    .writes_as_drawn = true,
    .carries_metadata = true,
};

}  // namespace pixmerle
