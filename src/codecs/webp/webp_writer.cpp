#include "codecs/webp/webp_writer.h"

#include <webp/encode.h>

#include <memory>
#include <span>
#include <string>

#include "base/error.h"
#include "codecs/output_file.h"
#include "codecs/writer_texts.h"

namespace pixmerle {
namespace {

constexpr int kMaxSide = WEBP_MAX_DIMENSION;

struct PictureFree {
    void operator()(WebPPicture* picture) const { WebPPictureFree(picture); }
};

const char* reason(WebPEncodingError error) {
    switch (error) {
        case VP8_ENC_ERROR_BAD_DIMENSION:
            return "bad dimension";
        case VP8_ENC_ERROR_PARTITION0_OVERFLOW:
        case VP8_ENC_ERROR_PARTITION_OVERFLOW:
            return "partition overflow";
        case VP8_ENC_ERROR_FILE_TOO_BIG:
            return "file too big";
        default:
            return "encoding failed";
    }
}

WebPConfig configuration(const WebpCoding& coding) {
    WebPConfig config;
    if (!WebPConfigPreset(&config, WEBP_PRESET_DEFAULT, static_cast<float>(coding.quality)))
        throw Error("Unsupported WebP library version");
    config.lossless = coding.lossless ? 1 : 0;
    if (coding.lossless) config.quality = 75;  // in lossless mode, libwebp's default effort
    return config;
}

// Frees the encoded bytes on every way out.
struct EncodedWebp {
    WebPMemoryWriter memory;
    EncodedWebp() { WebPMemoryWriterInit(&memory); }
    ~EncodedWebp() { WebPMemoryWriterClear(&memory); }
    EncodedWebp(const EncodedWebp&) = delete;
    EncodedWebp& operator=(const EncodedWebp&) = delete;
    std::span<const std::uint8_t> bytes() const { return {memory.mem, memory.size}; }
};

void encode_webp(const Raster& raster, const WebpCoding& coding, EncodedWebp& encoded) {
    if (raster.empty()) throw Error(writer_texts::without_pixels("WebP"));
    if (raster.width() > kMaxSide || raster.height() > kMaxSide)
        throw Error(std::string(writer_texts::kWebpTooLarge));
    const WebPConfig config = configuration(coding);

    WebPPicture picture;
    if (!WebPPictureInit(&picture)) throw Error("Unsupported WebP library version");
    const std::unique_ptr<WebPPicture, PictureFree> picture_owner(&picture);
    picture.width = raster.width();
    picture.height = raster.height();
    picture.use_argb = coding.lossless ? 1 : 0;
    const auto import = coding.alpha ? WebPPictureImportBGRA : WebPPictureImportBGRX;
    if (!import(&picture, raster.data(), static_cast<int>(raster.stride())))
        throw Error(kOutOfResources);

    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &encoded.memory;
    if (!WebPEncode(&config, &picture)) {
        if (picture.error_code == VP8_ENC_ERROR_OUT_OF_MEMORY ||
            picture.error_code == VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY)
            throw Error(kOutOfResources);
        throw Error(writer_texts::encoder_error("WebP", reason(picture.error_code)));
    }
}

}  // namespace

WriteResult WEBPSaveToFile(const Raster& raster, const std::filesystem::path& file_name,
                           const WebpCoding& coding) {
    EncodedWebp encoded;
    encode_webp(raster, coding, encoded);
    return write_whole_file(file_name, encoded.bytes());
}

WriteResult WEBPLosslessSaveToFile(const Raster& raster, const std::filesystem::path& file_name) {
    return WEBPSaveToFile(raster, file_name, {.lossless = true});
}

std::vector<std::uint8_t> webp_bytes(const Raster& raster, const WebpCoding& coding) {
    EncodedWebp encoded;
    encode_webp(raster, coding, encoded);
    return {encoded.bytes().begin(), encoded.bytes().end()};
}

}  // namespace pixmerle
