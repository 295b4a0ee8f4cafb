/*
 * Registers WebP with the codec table: recognition, still decoding, still and animated writing,
 * and EXIF reading. open reads the header through webp_header and hands the file to a whole-image
 * decoder that runs decode_webp. Still writes go through kWriter, whose coding() maps the writer
 * options to a WebpCoding. Animated writes use the same mapping through start_webp_animation.
 */
#include "codecs/webp/webp_codec.h"

#include <utility>

#include "codecs/format_writer.h"
#include "codecs/signature.h"
#include "codecs/webp/webp_animation.h"
#include "codecs/webp/webp_decoder.h"
#include "codecs/webp/webp_writer.h"
#include "codecs/whole_image_decoder.h"
#include "codecs/writer_errors.h"

namespace pixmerle {
namespace {

constexpr std::string_view kExtensions[] = {"webp"};
constexpr std::string_view kMimeTypes[] = {"image/webp"};

// "RIFF" must sit at 0 and "WEBP" at 8; the size check comes first so that subspan(8) stays within
// the bytes.
bool recognises(std::span<const std::uint8_t> head) {
    return starts_with_signature(head, "RIFF") && head.size() >= 12 &&
           starts_with_signature(head.subspan(8), "WEBP");
}

std::unique_ptr<SourceDecoder> open(SourceFile file) {
    const WholeImageHeader header = webp_header(file);
    return whole_image_decoder(std::move(file), header, decode_webp);
}

// Unless chosen, a lossless source stays lossless and every other one is lossy.
WebpCoding coding(const WriterOptions& options) {
    // For example, with no lossless choice given and a VP8L source, the output is lossless.
    return {.quality = options.encode.quality,
            .lossless = options.encode.lossless.value_or(options.lossless_source),
            .alpha = options.alpha};
}

constexpr FormatWriter<WebpCoding> kWriter = {
    .coding = coding, .save = write_webp, .bytes = webp_bytes};

std::unique_ptr<AnimationWriter> start_animation(const std::filesystem::path& output,
                                                 const AnimationHeader& header,
                                                 const WriterOptions& options) {
    return with_error_prefix([&] { return start_webp_animation(output, header, coding(options)); });
}

}  // namespace

// What its writer reads.
constexpr const FormatOption* kWebpOptions[] = {&kQualityOption, &kLosslessOption, &kAlphaOption};

// decode gives only the first frame of an animated file, as decode_webp composes it;
// open_animation gives every frame.
const Codec kWebpCodec = {
    .format = ImageFormat::Webp,
    .name = "WebP",
    .extensions = kExtensions,
    .mime_types = kMimeTypes,
    .recognises = recognises,
    .open = open,
    .decode = decode_webp,
    .write = write_with<kWriter>,
    .encode = encode_with<kWriter>,
    // The picture's alpha plane (lossy) or its fourth byte (lossless).
    .writer_need = {3, 0, 1},
    .options = kWebpOptions,
    .open_animation = open_webp_animation,
    .start_animation = start_animation,
    // The encoder's canvases and candidate frames, and the frames encoded so far.
    .animation_writer_need = {28, 0},
    .carries_metadata = true,
    .read_exif = read_webp_exif,
};

}  // namespace pixmerle
