/*
 * Decodes and encodes AVIF through libavif where libheif falls short. Still decoding and header
 * probing first take the libheif path (decode_heif, heif_header) and turn to libavif only when
 * that throws for a file carrying an image-sequence brand. For animations, open_avif_animation
 * returns either a TrackReader that steps a parsed libavif decoder through the tracks, converting
 * each frame into one reused Image, or a StillReader that decodes the still image once on demand.
 * AvifSequenceWriter converts each BGRA frame to 4:2:0 YUV, adds it with its delay to one libavif
 * encoder, and writes the encoded bytes to the output in finish.
 */
#include "codecs/heif/avif_sequence.h"

#include <avif/avif.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "codecs/heif/heif_boxes.h"
#include "codecs/heif/heif_decoder.h"
#include "codecs/output_file.h"
#include "codecs/read_at.h"
#include "codecs/whole_image_decoder.h"
#include "codecs/writer_texts.h"
#include "imaging/pixels/decoder_image.h"

namespace pixmerle {
namespace {

// Destroys the libavif decoder when its owner goes, so each throw from check releases it.
struct DecoderDeleter {
    void operator()(avifDecoder* decoder) const { avifDecoderDestroy(decoder); }
};
using Decoder = std::unique_ptr<avifDecoder, DecoderDeleter>;

// libavif's result in what it means for the file.
[[noreturn]] void throw_avif_error(avifResult result) {
    // Maps libavif results onto messages for the user: memory exhaustion keeps the shared resource
    // message, truncated or empty data, damaged colour or alpha planes and unsupported features
    // each get their own, and every other result reads as damaged data.
    switch (result) {
        case AVIF_RESULT_OUT_OF_MEMORY:
            throw Error(kOutOfResources);
        case AVIF_RESULT_TRUNCATED_DATA:
        case AVIF_RESULT_NO_CONTENT:
            throw Error("AVIF data holds no complete image");
        case AVIF_RESULT_DECODE_COLOR_FAILED:
        case AVIF_RESULT_DECODE_ALPHA_FAILED:
            throw Error("AVIF image data is damaged");
        case AVIF_RESULT_NOT_IMPLEMENTED:
        case AVIF_RESULT_NO_CODEC_AVAILABLE:
            throw Error("AVIF image uses a feature the decoder does not read");
        default:
            throw Error("AVIF data is damaged");
    }
}

void check(avifResult result) {
    if (result != AVIF_RESULT_OK) throw_avif_error(result);
}

// As decode_heif's header counts it: the file, the BGRA image, libavif's decoded planes (up
// to 16 bits in 4:4:4 and alpha) and their conversion.
std::uint64_t avif_decode_need(std::uint64_t file_bytes, std::uint64_t width,
                               std::uint64_t height) {
    // 16 bytes per pixel on top of the file: 4 for the BGRA image and 12 for the decoded planes
    // and their conversion. A 1,000 by 1,000 image in a 1,000,000-byte file needs 1,000,000 +
    // 16,000,000 = 17,000,000 bytes.
    return file_bytes + width * height * (4 + 12);
}

// Looks only at the first kHeadBytes, where the ftyp box sits; a head that heif_brands does not
// recognise counts as having no sequence brand.
bool has_sequence_brand(std::span<const std::uint8_t> bytes) {
    const std::optional<HeifBrands> brands =
        heif_brands(bytes.first(std::min(bytes.size(), kHeadBytes)));
    return brands && brands->sequence;
}

// A libavif decoder over `bytes` (which outlive it), parsed from `source`, its canvas
// checked against the pixel limit before anything is decoded.
Decoder parsed(std::span<const std::uint8_t> bytes, avifDecoderSource source) {
    Decoder decoder(avifDecoderCreate());
    if (!decoder) throw Error(kOutOfResources);
    // Exif and XMP are skipped: of the metadata, only the ICC profile is taken from libavif.
    decoder->ignoreExif = AVIF_TRUE;
    decoder->ignoreXMP = AVIF_TRUE;
    check(avifDecoderSetSource(decoder.get(), source));
    check(avifDecoderSetIOMemory(decoder.get(), bytes.data(), bytes.size()));
    // After the parse the canvas size is known but no pixels are decoded yet, so
    // require_decodable_size can refuse an oversized image before its planes exist.
    check(avifDecoderParse(decoder.get()));
    require_decodable_size(decoder->image->width, decoder->image->height);
    return decoder;
}

// The decoder's current image as straight-alpha BGRA, with its ICC profile (an nclx
// description alone leaves it as sRGB).
Image converted(const avifDecoder& decoder) {
    const avifImage& frame = *decoder.image;
    // rowBytes below takes make_image's rows as packed at width * 4 bytes, as 8-bit BGRA is.
    Image image = make_image(frame.width, frame.height);
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, &frame);
    rgb.format = AVIF_RGB_FORMAT_BGRA;
    rgb.depth = 8;
    rgb.pixels = image.bgra.data();
    rgb.rowBytes = frame.width * 4;
    check(avifImageYUVToRGB(&frame, &rgb));
    // An image with an alpha plane still counts as opaque when every converted alpha byte is
    // opaque.
    image.opaque = frame.alphaPlane == nullptr || every_alpha_opaque(image);
    // Profiles larger than kMaxIccProfileBytes are dropped, leaving the image without one.
    if (frame.icc.size > 0 && frame.icc.size <= kMaxIccProfileBytes)
        image.metadata.icc_profile.assign(frame.icc.data, frame.icc.data + frame.icc.size);
    return image;
}

Image first_image(std::span<const std::uint8_t> bytes) {
    // AUTO lets libavif take the primary still image when there is one and the tracks otherwise;
    // the first NextImage decodes that image.
    const Decoder decoder = parsed(bytes, AVIF_DECODER_SOURCE_AUTO);
    check(avifDecoderNextImage(decoder.get()));
    return converted(*decoder);
}

// The header of a sequence libheif does not read: libavif's first image's canvas.
WholeImageHeader first_image_header(SourceFile& file) {
    // The whole file is read since libavif parses from memory; only the header is parsed and no
    // frame is decoded.
    const std::vector<std::uint8_t> bytes = file.read_all();
    const Decoder decoder = parsed(bytes, AVIF_DECODER_SOURCE_AUTO);
    // A file declaring no alpha is reported opaque.
    return {
        .width = static_cast<int>(decoder->image->width),
        .height = static_cast<int>(decoder->image->height),
        .decode_need = avif_decode_need(file.size(), decoder->image->width, decoder->image->height),
        .declares_opaque = decoder->alphaPresent == AVIF_FALSE};
}

// heif_header's result wins; its Error is rethrown for files without a sequence brand, so only
// sequence-branded files libheif refuses reach libavif.
WholeImageHeader avif_header(SourceFile& file) {
    try {
        return heif_header(file);
    } catch (const Error&) {
        if (!has_sequence_brand(file.read_first(kHeadBytes))) throw;
    }
    return first_image_header(file);
}

// The frames of the tracks, decoded one at a time from the file's bytes.
class TrackReader final : public AnimationReader {
  public:
    // The decoder arrives already parsed from `bytes`, which the reader keeps alive as long as the
    // decoder reads them; header_.plays is 0 for every track file.
    TrackReader(std::vector<std::uint8_t> bytes, Decoder decoder)
        : bytes_(std::move(bytes)), decoder_(std::move(decoder)) {
        header_.width = static_cast<int>(decoder_->image->width);
        header_.height = static_cast<int>(decoder_->image->height);
        header_.frame_count = decoder_->imageCount;
        header_.plays = 0;
    }

    const AnimationHeader& header() const override { return header_; }

    std::uint64_t decode_need() const override {
        return avif_decode_need(bytes_.size(), static_cast<std::uint64_t>(header_.width),
                                static_cast<std::uint64_t>(header_.height));
    }

    bool next(AnimationFrame& frame) override {
        // libavif's imageIndex is -1 before the first image, so with 3 frames the calls at indices
        // -1, 0 and 1 advance and the one at 2 ends the animation.
        if (decoder_->imageIndex + 1 >= header_.frame_count) return false;
        check(avifDecoderNextImage(decoder_.get()));
        // Every frame must keep the first frame's canvas, since the header promised one size for
        // all.
        if (static_cast<int>(decoder_->image->width) != header_.width ||
            static_cast<int>(decoder_->image->height) != header_.height)
            throw Error("AVIF image sequence changes its size between frames");
        // Each frame overwrites the same canvas_, so the pointer handed out is valid only until
        // the next call.
        canvas_ = converted(*decoder_);
        frame.canvas = &canvas_;
        // imageTiming.duration is in seconds: 0.04 becomes 40 ms.
        frame.delay_ms = static_cast<int>(std::lround(decoder_->imageTiming.duration * 1000));
        return true;
    }

  private:
    std::vector<std::uint8_t> bytes_;  // what decoder_ reads
    Decoder decoder_;
    AnimationHeader header_;
    Image canvas_;
};

// A still AVIF as an animation of one frame, decoded by decode_avif when it is asked for.
// Its size is what the boxes say, so that telling a still AVIF from an animation costs no
// library's read; where they do not tell, the header stage's.
class StillReader final : public AnimationReader {
  public:
    explicit StillReader(SourceFile file) : file_(std::move(file)) {
        // The boxes' primary size, after its rotations and crops, avoids any library read; only
        // when the boxes give none does avif_header's fuller probe run.
        const std::optional<DeclaredSize> shown =
            primary_shown_size(read_at_file(file_.get()), file_.size());
        // Puts the file back at its start, so the later reads of file_ begin at its first byte.
        std::rewind(file_.get());
        const WholeImageHeader still = shown ? WholeImageHeader{static_cast<int>(shown->width),
                                                                static_cast<int>(shown->height)}
                                             : avif_header(file_);
        header_.width = still.width;
        header_.height = still.height;
        header_.frame_count = 1;
    }

    const AnimationHeader& header() const override { return header_; }

    std::uint64_t decode_need() const override {
        return avif_decode_need(file_.size(), static_cast<std::uint64_t>(header_.width),
                                static_cast<std::uint64_t>(header_.height));
    }

    bool next(AnimationFrame& frame) override {
        // One frame only: a second call returns false without decoding again.
        if (done_) return false;
        canvas_ = decode_avif(file_.read_all());
        done_ = true;
        frame.canvas = &canvas_;
        return true;
    }

  private:
    SourceFile file_;
    AnimationHeader header_;
    Image canvas_;
    bool done_ = false;
};

struct EncoderDeleter {
    void operator()(avifEncoder* encoder) const { avifEncoderDestroy(encoder); }
};
struct ImageDeleter {
    void operator()(avifImage* image) const { avifImageDestroy(image); }
};

[[noreturn]] void throw_encoder_error(avifResult result) {
    // Encoder failures carry libavif's own result text in the writer's message, except memory
    // exhaustion, which keeps the shared resource message.
    if (result == AVIF_RESULT_OUT_OF_MEMORY) throw Error(kOutOfResources);
    throw Error(writer_texts::encoder_error("AVIF", avifResultToString(result)));
}

void check_encoding(avifResult result) {
    if (result != AVIF_RESULT_OK) throw_encoder_error(result);
}

class AvifSequenceWriter final : public AnimationWriter {
  public:
    AvifSequenceWriter(const std::filesystem::path& output, int quality, bool alpha, int threads)
        : output_(output), alpha_(alpha), encoder_(avifEncoderCreate()) {
        if (!encoder_) throw Error(kOutOfResources);
        // The quantizer libheif's AV1 encoder takes for the same quality, so that a kept
        // animation and a still AVIF of one setting look alike.
        const int quantizer = ((100 - quality) * 63 + 50) / 100;
        // Equal minimum and maximum fix the quantizer for colour and alpha alike: quality 90 gives
        // (10 * 63 + 50) / 100 = 6, quality 1 gives 62 and quality 100 gives 0.
        encoder_->minQuantizer = encoder_->maxQuantizer = quantizer;
        encoder_->minQuantizerAlpha = encoder_->maxQuantizerAlpha = quantizer;
        encoder_->maxThreads = threads;
        encoder_->timescale = 1000;  // delays in milliseconds
    }

    void add(const Raster& frame, int delay_ms) override {
        // A fresh 8-bit 4:2:0 image for each frame, released when add returns; the colour
        // description set on it is what the file declares for the conversion made here.
        const std::unique_ptr<avifImage, ImageDeleter> image(avifImageCreate(
            static_cast<std::uint32_t>(frame.width()), static_cast<std::uint32_t>(frame.height()),
            8, AVIF_PIXEL_FORMAT_YUV420));
        if (!image) throw Error(kOutOfResources);
        image->colorPrimaries = AVIF_COLOR_PRIMARIES_BT709;
        image->transferCharacteristics = AVIF_TRANSFER_CHARACTERISTICS_SRGB;
        image->matrixCoefficients = AVIF_MATRIX_COEFFICIENTS_BT601;
        image->yuvRange = AVIF_RANGE_FULL;
        avifRGBImage rgb;
        avifRGBImageSetDefaults(&rgb, image.get());
        rgb.format = AVIF_RGB_FORMAT_BGRA;
        // Without alpha, the frames' alpha bytes are not carried into the image.
        rgb.ignoreAlpha = alpha_ ? AVIF_FALSE : AVIF_TRUE;
        rgb.pixels = const_cast<std::uint8_t*>(frame.data());
        rgb.rowBytes = static_cast<std::uint32_t>(frame.stride());
        check_encoding(avifImageRGBToYUV(image.get(), &rgb));
        // Durations count in the 1 ms timescale and are at least 1, so a delay of 0 or below is
        // written as 1 ms.
        check_encoding(avifEncoderAddImage(encoder_.get(), image.get(),
                                           static_cast<std::uint64_t>(std::max(delay_ms, 1)),
                                           AVIF_ADD_IMAGE_FLAG_NONE));
    }

    WriteResult finish() override {
        avifRWData data = AVIF_DATA_EMPTY;
        const avifResult result = avifEncoderFinish(encoder_.get(), &data);
        // The encoded buffer gets its owner before the result is checked, so it is freed even when
        // check_encoding throws.
        const std::unique_ptr<avifRWData, void (*)(avifRWData*)> owner(&data, avifRWDataFree);
        check_encoding(result);
        return write_whole_file(output_, {data.data, data.size});
    }

  private:
    std::filesystem::path output_;
    bool alpha_;
    std::unique_ptr<avifEncoder, EncoderDeleter> encoder_;
};

}  // namespace

std::unique_ptr<AnimationWriter> start_avif_sequence(const std::filesystem::path& output,
                                                     const AvifSequenceCoding& coding) {
    return std::make_unique<AvifSequenceWriter>(output, coding.quality, coding.alpha,
                                                coding.threads);
}

// The same fallback as avif_header: libheif first, and libavif's first image only for
// sequence-branded files that libheif refuses.
Image decode_avif(std::span<const std::uint8_t> bytes) {
    try {
        return decode_heif(bytes);
    } catch (const Error&) {
        if (!has_sequence_brand(bytes)) throw;
    }
    return first_image(bytes);
}

std::unique_ptr<SourceDecoder> open_avif(SourceFile file) {
    // The header is probed now; decode_avif runs later, when the whole image is asked for.
    const WholeImageHeader header = avif_header(file);
    return whole_image_decoder(std::move(file), header, decode_avif);
}

std::unique_ptr<AnimationReader> open_avif_animation(SourceFile file) {
    // A sequence-branded file is read whole and parsed for its tracks; a parse failure is
    // swallowed so that the StillReader's path, with its own errors, decides.
    if (has_sequence_brand(file.read_first(kHeadBytes))) {
        std::vector<std::uint8_t> bytes = file.read_all();
        std::optional<Decoder> tracks;
        try {
            tracks = parsed(bytes, AVIF_DECODER_SOURCE_TRACKS);
        } catch (const Error&) {
            // No tracks that libavif reads: the still image is the file's picture.
        }
        if (tracks) return std::make_unique<TrackReader>(std::move(bytes), std::move(*tracks));
    }
    // Files without a sequence brand, and sequence files whose tracks libavif does not parse,
    // become one still frame.
    return std::make_unique<StillReader>(std::move(file));
}

}  // namespace pixmerle
