#include "codecs/heif/heif_codec.h"

#include "codecs/heif/avif_sequence.h"
#include "codecs/heif/heif_decoder.h"
#include "codecs/heif/heif_writer.h"
#include "codecs/whole_image_decoder.h"
#include "codecs/writer_errors.h"

namespace pixmerle {
namespace {

constexpr std::string_view kHeicMimeTypes[] = {"image/heic", "image/heif"};
constexpr std::string_view kAvifMimeTypes[] = {"image/avif"};

bool recognises_heic(std::span<const std::uint8_t> head) {
    return sniff_heif(head) == ImageFormat::Heic;
}
bool recognises_avif(std::span<const std::uint8_t> head) {
    return sniff_heif(head) == ImageFormat::Avif;
}

std::unique_ptr<SourceDecoder> open(SourceFile file) {
    const WholeImageHeader header = heif_header(file);
    return whole_image_decoder(std::move(file), header, decode_heif);
}

HeifCoding coding(const WriterOptions& options) {
    return {.quality = options.encode.quality, .alpha = options.alpha};
}

WriteResult write_heic(const Raster& raster, const std::filesystem::path& output,
                       const WriterOptions& options) {
    return with_error_prefix([&] {
        return HEICSaveToFile(raster, output, coding(options), options.metadata, *options.work);
    });
}
WriteResult write_avif(const Raster& raster, const std::filesystem::path& output,
                       const WriterOptions& options) {
    return with_error_prefix([&] {
        return AVIFSaveToFile(raster, output, coding(options), options.metadata, *options.work);
    });
}
std::vector<std::uint8_t> encode_heic(const Raster& raster, const WriterOptions& options) {
    return with_error_prefix([&] { return heic_bytes(raster, coding(options), options.metadata); });
}
std::vector<std::uint8_t> encode_avif(const Raster& raster, const WriterOptions& options) {
    return with_error_prefix([&] { return avif_bytes(raster, coding(options), options.metadata); });
}

std::unique_ptr<AnimationWriter> start_avif_animation(const std::filesystem::path& output,
                                                      const AnimationHeader&,
                                                      const WriterOptions& options) {
    return with_error_prefix([&] {
        return start_avif_sequence(output, {.quality = options.encode.quality,
                                            .alpha = options.alpha,
                                            .threads = options.threads});
    });
}

}  // namespace

// libheif's planes and the x265 and AV1 encoders' frames take about 18 and 21 bytes a
// pixel (measured on photos of 3 and 12 MP, rounded up).
const Codec kHeicCodec = {
    .format = ImageFormat::Heic,
    .name = "HEIC",
    .mime_types = kHeicMimeTypes,
    .recognises = recognises_heic,
    .open = open,
    .decode = decode_heif,
    .write = write_heic,
    .encode = encode_heic,
    .writer_need = {20, 16 << 20},
    .settings = kQualitySetting | kAlphaSetting,
    .carries_metadata = true,
};

const Codec kAvifCodec = {
    .format = ImageFormat::Avif,
    .name = "AVIF",
    .mime_types = kAvifMimeTypes,
    .recognises = recognises_avif,
    .open = open_avif,
    .decode = decode_avif,
    .write = write_avif,
    .encode = encode_avif,
    .writer_need = {23, 16 << 20},
    .settings = kQualitySetting | kAlphaSetting,
    .open_animation = open_avif_animation,
    .start_animation = start_avif_animation,
    // The frame's YUV planes and the AV1 encoder's frames held ahead.
    .animation_writer_need = {40, 64 << 20},
    .carries_metadata = true,
};

}  // namespace pixmerle
