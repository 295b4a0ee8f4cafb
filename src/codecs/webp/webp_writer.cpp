#include "codecs/webp/webp_writer.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"
#include "codecs/output_file.h"
#include "codecs/writer_texts.h"

namespace pixmerle {
namespace {

constexpr int kMaxSide = WEBP_MAX_DIMENSION;
constexpr float kLossyQuality = 90;

struct PictureFree {
    void operator()(WebPPicture* picture) const { WebPPictureFree(picture); }
};
struct MemoryWriterClear {
    void operator()(WebPMemoryWriter* writer) const { WebPMemoryWriterClear(writer); }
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

WebPConfig configuration(bool lossless) {
    WebPConfig config;
    if (!WebPConfigPreset(&config, WEBP_PRESET_DEFAULT, kLossyQuality))
        throw Error("Unsupported WebP library version");
    config.lossless = lossless ? 1 : 0;
    if (lossless) config.quality = 75;  // in lossless mode, libwebp's default effort
    return config;
}

struct MuxDelete {
    void operator()(WebPMux* mux) const { WebPMuxDelete(mux); }
};

// `encoded` in the extended format with the profile (ICCP), EXIF and XMP chunks that
// `metadata` has; libwebpmux sets the header's flags.
std::vector<std::uint8_t> with_metadata_chunks(std::span<const std::uint8_t> encoded,
                                               OutputMetadata& metadata) {
    const WebPData image{encoded.data(), encoded.size()};
    const std::unique_ptr<WebPMux, MuxDelete> mux(WebPMuxCreate(&image, 0));
    if (!mux) throw Error(kOutOfResources);
    const auto add = [&](const char* fourcc, const void* bytes, std::size_t size) {
        if (size == 0) return;
        const WebPData chunk{static_cast<const std::uint8_t*>(bytes), size};
        if (WebPMuxSetChunk(mux.get(), fourcc, &chunk, 0) != WEBP_MUX_OK)
            metadata.left_out.push_back(std::string(fourcc) +
                                        " chunk left out: refused by libwebpmux");
    };
    add("ICCP", metadata.icc_profile.data(), metadata.icc_profile.size());
    add("EXIF", metadata.blocks.exif.data(), metadata.blocks.exif.size());
    add("XMP ", metadata.blocks.xmp.data(), metadata.blocks.xmp.size());
    WebPData assembled;
    WebPDataInit(&assembled);
    if (WebPMuxAssemble(mux.get(), &assembled) != WEBP_MUX_OK) throw Error(kOutOfResources);
    std::vector<std::uint8_t> bytes(assembled.bytes, assembled.bytes + assembled.size);
    WebPDataClear(&assembled);
    return bytes;
}

WriteResult save_webp(const Raster& raster, const std::filesystem::path& file_name, bool lossless,
                      OutputMetadata* metadata) {
    if (raster.empty()) throw Error(writer_texts::without_pixels("WebP"));
    if (raster.width() > kMaxSide || raster.height() > kMaxSide)
        throw Error(std::string(writer_texts::kWebpTooLarge));
    const WebPConfig config = configuration(lossless);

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
    if (!WebPEncode(&config, &picture)) {
        if (picture.error_code == VP8_ENC_ERROR_OUT_OF_MEMORY ||
            picture.error_code == VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY)
            throw Error(kOutOfResources);
        throw Error(writer_texts::encoder_error("WebP", reason(picture.error_code)));
    }
    if (metadata == nullptr || (metadata->icc_profile.empty() && metadata->blocks.exif.empty() &&
                                metadata->blocks.xmp.empty()))
        return write_whole_file(file_name, {memory.mem, memory.size});
    const std::vector<std::uint8_t> extended =
        with_metadata_chunks({memory.mem, memory.size}, *metadata);
    return write_whole_file(file_name, extended);
}

}  // namespace

WriteResult WEBPSaveToFile(const Raster& raster, const std::filesystem::path& file_name,
                           OutputMetadata* metadata) {
    return save_webp(raster, file_name, false, metadata);
}

WriteResult WEBPLosslessSaveToFile(const Raster& raster, const std::filesystem::path& file_name,
                                   OutputMetadata* metadata) {
    return save_webp(raster, file_name, true, metadata);
}

}  // namespace pixmerle
