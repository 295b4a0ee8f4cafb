#include "codecs/gif/gif_codec.h"

#include "codecs/format_writer.h"
#include "codecs/gif/gif_animation_reader.h"
#include "codecs/gif/gif_animation_writer.h"
#include "codecs/gif/gif_decoder.h"
#include "codecs/gif/gif_writer.h"
#include "codecs/signature.h"
#include "codecs/whole_image_decoder.h"
#include "codecs/writer_errors.h"

namespace pixmerle {
namespace {

constexpr std::string_view kExtensions[] = {"gif"};
constexpr std::string_view kMimeTypes[] = {"image/gif"};

bool recognises(std::span<const std::uint8_t> head) {
    return starts_with_signature(head, "GIF87a") || starts_with_signature(head, "GIF89a");
}

std::unique_ptr<SourceDecoder> open(SourceFile file) {
    const WholeImageHeader header = gif_header(file);
    return whole_image_decoder(std::move(file), header, decode_gif);
}

GifCoding coding(const WriterOptions& options) { return {.alpha = options.alpha}; }

constexpr FormatWriter<GifCoding> kWriter = {
    .coding = coding, .save = GIFSaveToFile, .bytes = gif_bytes};

std::unique_ptr<AnimationWriter> start_animation(const std::filesystem::path& output,
                                                 const AnimationHeader& header,
                                                 const WriterOptions& options) {
    return with_error_prefix([&] { return start_gif_animation(output, header, options.alpha); });
}

}  // namespace

// What its writer reads.
constexpr const FormatOption* kGifOptions[] = {&kAlphaOption};

// The octree of the palette is a fixed 13 MB beside the indexed rows.
const Codec kGifCodec = {
    .format = ImageFormat::Gif,
    .name = "GIF",
    .extensions = kExtensions,
    .mime_types = kMimeTypes,
    .recognises = recognises,
    .open = open,
    .decode = decode_gif,
    .write = write_with<kWriter>,
    .encode = encode_with<kWriter>,
    .writer_need = {3, 16 << 20},
    .options = kGifOptions,
    .open_animation = open_gif_animation,
    .start_animation = start_animation,
    // The frame waiting to be stored and the one shown before it, the changed pixels and
    // their indices; two palettes' octrees.
    .animation_writer_need = {13, 32 << 20},
};

}  // namespace pixmerle
