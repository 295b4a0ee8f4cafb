/*
 * Reads and writes animated WebP through libwebp's demuxer, animation decoder and animation
 * encoder. The reader keeps the whole file and checks the canvas, frame count, loop count and
 * whether every frame is VP8L when it is built. It creates the animation decoder only on the first
 * next(); each call copies the composed canvas into its own Image and derives the delay from
 * successive timestamps. The writer imports each raster into a WebPPicture and adds it at a
 * running timestamp. finish() closes the stream, assembles the file and writes it whole, so every
 * add() must come before it.
 */
#include "codecs/webp/webp_animation.h"

#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/error.h"
#include "codecs/output_file.h"
#include "codecs/webp/webp_decoder.h"
#include "codecs/webp/webp_encoding.h"
#include "codecs/writer_texts.h"
#include "imaging/pixels/decoder_image.h"

namespace pixmerle {
namespace {

constexpr int kLosslessFormat = 2;  // WebPBitstreamFeatures::format of a VP8L image

struct DemuxDeleter {
    void operator()(WebPDemuxer* demuxer) const { WebPDemuxDelete(demuxer); }
};
struct AnimDecoderDeleter {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

// This walks the frames from the first with one demux iterator and stops at the first one whose
// features fail or that is not VP8L. It gives false when there is no first frame and releases the
// iterator on every path that got one.
bool every_frame_lossless(WebPDemuxer* demuxer) {
    WebPIterator frame;
    if (!WebPDemuxGetFrame(demuxer, 1, &frame)) return false;
    bool lossless = true;
    do {
        WebPBitstreamFeatures features;
        lossless = lossless &&
                   WebPGetFeatures(frame.fragment.bytes, frame.fragment.size, &features) ==
                       VP8_STATUS_OK &&
                   features.format == kLosslessFormat;
    } while (lossless && WebPDemuxNextFrame(&frame));
    WebPDemuxReleaseIterator(&frame);
    return lossless;
}

class WebpAnimationReader final : public AnimationReader {
  public:
    explicit WebpAnimationReader(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {
        const WebPData data{bytes_.data(), bytes_.size()};
        const std::unique_ptr<WebPDemuxer, DemuxDeleter> demuxer(WebPDemux(&data));
        if (!demuxer) throw Error("Invalid WebP data");
        const auto get = [&](WebPFormatFeature feature) {
            return WebPDemuxGetI(demuxer.get(), feature);
        };
        // The sides are checked before they are cast to int below.
        require_decodable_size(get(WEBP_FF_CANVAS_WIDTH), get(WEBP_FF_CANVAS_HEIGHT));
        header_.width = static_cast<int>(get(WEBP_FF_CANVAS_WIDTH));
        header_.height = static_cast<int>(get(WEBP_FF_CANVAS_HEIGHT));
        header_.frame_count = static_cast<int>(get(WEBP_FF_FRAME_COUNT));
        // The loop count is read only for files flagged as animated; a still file keeps the
        // header's default plays.
        if ((get(WEBP_FF_FORMAT_FLAGS) & ANIMATION_FLAG) != 0)
            header_.plays = static_cast<int>(get(WEBP_FF_LOOP_COUNT));
        if (header_.frame_count < 1) throw Error("WebP data holds no image");
        lossless_ = every_frame_lossless(demuxer.get());
        // This is true when the extended header sets the alpha flag, or when the bitstream itself
        // reports alpha.
        declares_alpha_ = declares_alpha(bytes_);
    }

    const AnimationHeader& header() const override { return header_; }
    bool lossless_coding() const override { return lossless_; }

    // The file, our canvas, and the decoder's: its canvas, the one before and a frame.
    std::uint64_t decode_need() const override {
        // This counts sixteen bytes a pixel, four for each of the four canvases and frames named
        // above; a 100 x 100 canvas needs 160,000 bytes plus the file size.
        const auto pixels =
            static_cast<std::uint64_t>(header_.width) * static_cast<std::uint64_t>(header_.height);
        return bytes_.size() + pixels * 16;
    }

    bool next(AnimationFrame& frame) override {
        // The decoder is created on the first call only.
        if (!decoder_) start();
        if (!WebPAnimDecoderHasMoreFrames(decoder_.get())) return false;
        std::uint8_t* pixels = nullptr;
        int timestamp = 0;
        if (!WebPAnimDecoderGetNext(decoder_.get(), &pixels, &timestamp))
            throw Error("Invalid WebP animation frame");
        // The decoder owns the buffer it returns, so the canvas is copied before the next call.
        std::memcpy(canvas_.bgra.data(), pixels, canvas_.bgra.size());
        // Shown as the still decode shows the file.
        if (!declares_alpha_) drop_undeclared_alpha(canvas_.bgra);
        frame.canvas = &canvas_;
        // Timestamps mark each frame's end, so timestamps 100 and 250 give delays of 100 and 150
        // ms.
        frame.delay_ms = timestamp - shown_until_;
        shown_until_ = timestamp;
        return true;
    }

  private:
    void start() {
        WebPAnimDecoderOptions options;
        if (!WebPAnimDecoderOptionsInit(&options)) throw Error("Unsupported WebP library version");
        // BGRA matches the Image layout the canvas is copied into; threads are off.
        options.color_mode = MODE_BGRA;
        options.use_threads = 0;
        const WebPData data{bytes_.data(), bytes_.size()};
        decoder_.reset(WebPAnimDecoderNew(&data, &options));
        if (!decoder_) throw Error("Invalid WebP animation");
        canvas_ = make_image(header_.width, header_.height);
        // The canvas is marked not opaque because composed frames may hold transparent pixels.
        canvas_.opaque = false;
    }

    std::vector<std::uint8_t> bytes_;
    AnimationHeader header_;
    bool lossless_ = false;
    std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter> decoder_;
    Image canvas_;
    bool declares_alpha_ = false;
    int shown_until_ = 0;  // the end of the last frame given, in ms
};

struct AnimEncoderDeleter {
    void operator()(WebPAnimEncoder* encoder) const { WebPAnimEncoderDelete(encoder); }
};
struct PictureFree {
    void operator()(WebPPicture* picture) const { WebPPictureFree(picture); }
};

class WebpAnimationWriter final : public AnimationWriter {
  public:
    WebpAnimationWriter(const std::filesystem::path& output, const AnimationHeader& header,
                        const WebpCoding& coding)
        : output_(output),
          config_(webp_configuration(coding.lossless, coding.quality)),
          import_(coding.alpha ? WebPPictureImportBGRA : WebPPictureImportBGRX) {
        WebPAnimEncoderOptions options;
        if (!WebPAnimEncoderOptionsInit(&options)) throw Error("Unsupported WebP library version");
        options.anim_params.loop_count = header.plays;
        // The viewer's hint (alpha in the low byte): white as frames are composed, or
        // transparent where their alpha is kept.
        options.anim_params.bgcolor = coding.alpha ? 0xFFFFFF00 : 0xFFFFFFFF;
        encoder_.reset(WebPAnimEncoderNew(header.width, header.height, &options));
        if (!encoder_) throw Error(kOutOfResources);
    }

    void add(const Raster& frame, int delay_ms) override {
        WebPPicture picture;
        if (!WebPPictureInit(&picture)) throw Error("Unsupported WebP library version");
        // The owner frees the picture's memory on every exit, including the throws below.
        const std::unique_ptr<WebPPicture, PictureFree> owner(&picture);
        picture.width = frame.width();
        picture.height = frame.height();
        picture.use_argb = 1;
        if (!import_(&picture, frame.data(), static_cast<int>(frame.stride())))
            throw Error(kOutOfResources);
        if (!WebPAnimEncoderAdd(encoder_.get(), &picture, timestamp_, &config_)) fail(picture);
        // timestamp_ is where the next frame starts, and each frame lasts at least 1 ms, so delays
        // of 0 and 40 put frames at 0, 1 and then 41.
        timestamp_ += std::max(delay_ms, 1);
    }

    WriteResult finish() override {
        // A null frame at the running timestamp gives the last frame its end, so its delay is
        // kept.
        if (!WebPAnimEncoderAdd(encoder_.get(), nullptr, timestamp_, nullptr))
            throw Error(
                writer_texts::encoder_error("WebP", WebPAnimEncoderGetError(encoder_.get())));
        WebPData data;
        WebPDataInit(&data);
        if (!WebPAnimEncoderAssemble(encoder_.get(), &data))
            throw Error(
                writer_texts::encoder_error("WebP", WebPAnimEncoderGetError(encoder_.get())));
        // The assembled data is cleared after writing, also when the write throws.
        const std::unique_ptr<WebPData, void (*)(WebPData*)> owner(&data, WebPDataClear);
        return write_whole_file(output_, {data.bytes, data.size});
    }

  private:
    [[noreturn]] void fail(const WebPPicture& picture) {
        // The picture's own error code is reported first; otherwise the encoder's error text is
        // used.
        if (picture.error_code != VP8_ENC_OK) throw_webp_encoding_error(picture.error_code);
        throw Error(writer_texts::encoder_error("WebP", WebPAnimEncoderGetError(encoder_.get())));
    }

    std::filesystem::path output_;
    WebPConfig config_;
    int (*import_)(WebPPicture*, const std::uint8_t*, int);
    std::unique_ptr<WebPAnimEncoder, AnimEncoderDeleter> encoder_;
    int timestamp_ = 0;
};

}  // namespace

std::unique_ptr<AnimationReader> open_webp_animation(SourceFile file) {
    return std::make_unique<WebpAnimationReader>(file.read_all());
}

std::unique_ptr<AnimationWriter> start_webp_animation(const std::filesystem::path& output,
                                                      const AnimationHeader& header,
                                                      const WebpCoding& coding) {
    // This is checked before a writer or encoder exists, so an oversized canvas creates no file.
    if (header.width > WEBP_MAX_DIMENSION || header.height > WEBP_MAX_DIMENSION)
        throw Error(std::string(writer_texts::kWebpTooLarge));
    return std::make_unique<WebpAnimationWriter>(output, header, coding);
}

}  // namespace pixmerle
