/*
 * Two codec records, HEIC and AVIF, share one HEIF container path. Each recognises a file by the
 * coding its "ftyp" brands report, and writes through a FormatWriter that turns writer options
 * into a quality and alpha coding. HEIC still images open through heif_header and decode_heif.
 * AVIF uses its own open and decode functions and alone reads and writes animations.
 */
#include "codecs/heif/heif_codec.h"

#include "codecs/format_writer.h"
#include "codecs/heif/avif_sequence.h"
#include "codecs/heif/heif_decoder.h"
#include "codecs/heif/heif_writer.h"
#include "codecs/whole_image_decoder.h"

namespace pixmerle {
namespace {

constexpr std::string_view kHeicExtensions[] = {"heic", "heif"};
constexpr std::string_view kHeicMimeTypes[] = {"image/heic", "image/heif"};
constexpr std::string_view kAvifExtensions[] = {"avif", "avifs"};
constexpr std::string_view kAvifMimeTypes[] = {"image/avif"};

// sniff_heif gives one format or none for a head, so at most one of the two records claims a file,
// and a non-HEIF head matches neither.
bool recognises_heic(std::span<const std::uint8_t> head) {
    return sniff_heif(head) == ImageFormat::Heic;
}
bool recognises_avif(std::span<const std::uint8_t> head) {
    return sniff_heif(head) == ImageFormat::Avif;
}

// The header is read while this function still holds the file, before the file is moved into the
// decoder. heif_header leaves the file rewound for it.
std::unique_ptr<SourceDecoder> open(SourceFile file) {
    const WholeImageHeader header = heif_header(file);
    return whole_image_decoder(std::move(file), header, decode_heif);
}

// Both still-image writers share this. Only quality and alpha reach the coding; the thread count
// goes only to the animation writer below.
HeifCoding coding(const WriterOptions& options) {
    return {.quality = options.encode.quality, .alpha = options.alpha};
}

constexpr FormatWriter<HeifCoding> kHeicWriter = {
    .coding = coding, .save = write_heic, .bytes = heic_bytes};
constexpr FormatWriter<HeifCoding> kAvifWriter = {
    .coding = coding, .save = write_avif, .bytes = avif_bytes};

std::unique_ptr<AnimationWriter> start_avif_animation(const std::filesystem::path& output,
                                                      const AnimationHeader&,
                                                      const WriterOptions& options) {
    return with_error_prefix([&] {
        // The sequence writer takes the same quality and alpha as a still image, plus the thread
        // count.
        return start_avif_sequence(output, {.quality = options.encode.quality,
                                            .alpha = options.alpha,
                                            .threads = options.threads});
    });
}

}  // namespace

// What its writer reads.
constexpr const FormatOption* kHeicOptions[] = {&kQualityOption, &kAlphaOption};

// libheif's planes and the x265 and AV1 encoders' frames take about 18 and 21 bytes a
// pixel (measured on photos of 3 and 12 MP, rounded up).
const Codec kHeicCodec = {
    .format = ImageFormat::Heic,
    .name = "HEIC",
    .extensions = kHeicExtensions,
    .mime_types = kHeicMimeTypes,
    .recognises = recognises_heic,
    .open = open,
    .decode = decode_heif,
    .write = write_with<kHeicWriter>,
    .encode = encode_with<kHeicWriter>,
    .writer_need = {20, 16 << 20},
    .options = kHeicOptions,
    .carries_metadata = true,
    .read_exif = read_heif_exif,
};

// What its writer reads.
constexpr const FormatOption* kAvifOptions[] = {&kQualityOption, &kAlphaOption};

// Unlike HEIC, this record opens and decodes through AVIF's own functions and budgets 23 bytes a
// pixel for its writer.
const Codec kAvifCodec = {
    .format = ImageFormat::Avif,
    .name = "AVIF",
    .extensions = kAvifExtensions,
    .mime_types = kAvifMimeTypes,
    .recognises = recognises_avif,
    .open = open_avif,
    .decode = decode_avif,
    .write = write_with<kAvifWriter>,
    .encode = encode_with<kAvifWriter>,
    .writer_need = {23, 16 << 20},
    .options = kAvifOptions,
    .open_animation = open_avif_animation,
    .start_animation = start_avif_animation,
    // The frame's YUV planes and the AV1 encoder's frames held ahead.
    .animation_writer_need = {40, 64 << 20},
    .carries_metadata = true,
    .read_exif = read_heif_exif,
};

}  // namespace pixmerle
