#include "codecs/webp/webp_writer.h"

#include <webp/encode.h>

#include <memory>
#include <span>
#include <string>

#include "base/error.h"
#include "codecs/output_file.h"
#include "codecs/webp/webp_encoding.h"
#include "codecs/writer_texts.h"

namespace pixmerle {
namespace {

constexpr int kMaxSide = WEBP_MAX_DIMENSION;

struct PictureFree {
    void operator()(WebPPicture* picture) const { WebPPictureFree(picture); }
};

// libwebp's progress in percent, told to the image's work; 0 (a stop) ends the encode.
struct EncodeProgress {
    const ImageWork& work;
    int told = 0;
};

int tell_progress(int percent, const WebPPicture* picture) {
    auto& progress = *static_cast<EncodeProgress*>(picture->user_data);
    progress.work.count_encoded(percent - progress.told, 100);
    progress.told = percent;
    return progress.work.stop_requested() ? 0 : 1;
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

void encode_webp(const Raster& raster, const WebpCoding& coding, const ImageWork& work,
                 EncodedWebp& encoded) {
    if (raster.empty()) throw Error(writer_texts::without_pixels("WebP"));
    if (raster.width() > kMaxSide || raster.height() > kMaxSide)
        throw Error(std::string(writer_texts::kWebpTooLarge));
    const WebPConfig config = webp_configuration(coding.lossless, coding.quality);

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
    EncodeProgress progress{work};
    picture.progress_hook = tell_progress;
    picture.user_data = &progress;
    if (!WebPEncode(&config, &picture)) {
        work.check_stop();
        throw_webp_encoding_error(picture.error_code);
    }
    work.count_encoded(100 - progress.told, 100);  // libwebp's last report may fall short
}

}  // namespace

WriteResult WEBPSaveToFile(const Raster& raster, const std::filesystem::path& file_name,
                           const WebpCoding& coding, const ImageWork& work) {
    EncodedWebp encoded;
    encode_webp(raster, coding, work, encoded);
    return write_whole_file(file_name, encoded.bytes(), work);
}

WriteResult WEBPLosslessSaveToFile(const Raster& raster, const std::filesystem::path& file_name,
                                   const ImageWork& work) {
    return WEBPSaveToFile(raster, file_name, {.lossless = true}, work);
}

std::vector<std::uint8_t> webp_bytes(const Raster& raster, const WebpCoding& coding,
                                     const ImageWork& work) {
    EncodedWebp encoded;
    encode_webp(raster, coding, work, encoded);
    return {encoded.bytes().begin(), encoded.bytes().end()};
}

}  // namespace pixmerle
