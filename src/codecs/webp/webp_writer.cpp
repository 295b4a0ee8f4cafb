#include "codecs/webp/webp_writer.h"

#include <webp/encode.h>

#include <memory>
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
struct MemoryWriterClear {
    void operator()(WebPMemoryWriter* writer) const { WebPMemoryWriterClear(writer); }
};

WriteResult save_webp(const Raster& raster, const std::filesystem::path& file_name, bool lossless) {
    if (raster.empty()) throw Error(writer_texts::without_pixels("WebP"));
    if (raster.width() > kMaxSide || raster.height() > kMaxSide)
        throw Error(std::string(writer_texts::kWebpTooLarge));
    const WebPConfig config = webp_configuration(lossless);

    WebPPicture picture;
    if (!WebPPictureInit(&picture)) throw Error("Unsupported WebP library version");
    const std::unique_ptr<WebPPicture, PictureFree> picture_owner(&picture);
    picture.width = raster.width();
    picture.height = raster.height();
    picture.use_argb = lossless ? 1 : 0;
    if (!WebPPictureImportBGRX(&picture, raster.data(), static_cast<int>(raster.stride())))
        throw Error(kOutOfResources);

    WebPMemoryWriter memory;
    WebPMemoryWriterInit(&memory);
    const std::unique_ptr<WebPMemoryWriter, MemoryWriterClear> memory_owner(&memory);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &memory;
    if (!WebPEncode(&config, &picture)) throw_webp_encoding_error(picture.error_code);
    return write_whole_file(file_name, {memory.mem, memory.size});
}

}  // namespace

WriteResult WEBPSaveToFile(const Raster& raster, const std::filesystem::path& file_name) {
    return save_webp(raster, file_name, false);
}

WriteResult WEBPLosslessSaveToFile(const Raster& raster, const std::filesystem::path& file_name) {
    return save_webp(raster, file_name, true);
}

}  // namespace pixmerle
