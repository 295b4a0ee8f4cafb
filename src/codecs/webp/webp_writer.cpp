/*
 * Encodes a Raster into WebP in memory, then either writes the bytes to a file or hands them back.
 * encode_webp checks the size, builds a WebPPicture from the raster's BGRA or BGRX rows, and runs
 * WebPEncode into a WebPMemoryWriter owned by EncodedWebp. libwebp's progress hook passes the
 * percentages on to the ImageWork and can stop the encode. When metadata has a profile, EXIF or
 * XMP, with_metadata_chunks rebuilds the file through libwebpmux before it is written or returned.
 */
#include "codecs/webp/webp_writer.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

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

// Reports only the gain since the last call, so the counts add up to the percentage reached. For
// example, reports of 30 and then 70 count 30 and then 40. Returning 0 makes libwebp give up the
// encode.
int tell_progress(int percent, const WebPPicture* picture) {
    auto& progress = *static_cast<EncodeProgress*>(picture->user_data);
    progress.work.count_encoded(percent - progress.told, 100);
    progress.told = percent;
    return progress.work.stop_requested() ? 0 : 1;
}

struct MuxDelete {
    void operator()(WebPMux* mux) const { WebPMuxDelete(mux); }
};

// With no metadata, or with all three blocks empty, the encoder's bytes are used just as they are.
bool has_chunks(const OutputMetadata* metadata) {
    return metadata != nullptr && (!metadata->icc_profile.empty() ||
                                   !metadata->blocks.exif.empty() || !metadata->blocks.xmp.empty());
}

// `encoded` in the extended format with the profile (ICCP), EXIF and XMP chunks that
// `metadata` has; libwebpmux sets the header's flags.
std::vector<std::uint8_t> with_metadata_chunks(std::span<const std::uint8_t> encoded,
                                               OutputMetadata& metadata) {
    const WebPData image{encoded.data(), encoded.size()};
    // copy_data is 0, so the mux points into `encoded` without copying it; `encoded` must stay
    // alive until the assembled bytes have been copied out.
    const std::unique_ptr<WebPMux, MuxDelete> mux(WebPMuxCreate(&image, 0));
    if (!mux) throw Error(kOutOfResources);
    const auto add = [&](const char* fourcc, const void* bytes, std::size_t size) {
        if (size == 0) return;
        const WebPData chunk{static_cast<const std::uint8_t*>(bytes), size};
        // A refused chunk does not fail the write: the image is still written and the refusal is
        // recorded in left_out.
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
    // The assembled buffer belongs to libwebp; it is copied into a vector and then released.
    std::vector<std::uint8_t> bytes(assembled.bytes, assembled.bytes + assembled.size);
    WebPDataClear(&assembled);
    return bytes;
}

// Frees the encoded bytes on every way out.
struct EncodedWebp {
    // Collects everything WebPEncode writes. The destructor frees it whether the caller returns
    // normally or an exception is thrown.
    WebPMemoryWriter memory;
    EncodedWebp() { WebPMemoryWriterInit(&memory); }
    ~EncodedWebp() { WebPMemoryWriterClear(&memory); }
    EncodedWebp(const EncodedWebp&) = delete;
    EncodedWebp& operator=(const EncodedWebp&) = delete;
    std::span<const std::uint8_t> bytes() const { return {memory.mem, memory.size}; }
};

void encode_webp(const Raster& raster, const WebpCoding& coding, const ImageWork& work,
                 EncodedWebp& encoded) {
    // Both checks run before any file is created, so these failures leave nothing on disk.
    if (raster.empty()) throw Error(writer_texts::without_pixels("WebP"));
    if (raster.width() > kMaxSide || raster.height() > kMaxSide)
        throw Error(std::string(writer_texts::kWebpTooLarge));
    const WebPConfig config = webp_configuration(coding.lossless, coding.quality);

    WebPPicture picture;
    if (!WebPPictureInit(&picture)) throw Error("Unsupported WebP library version");
    // From here on, WebPPictureFree releases the picture's buffers on every way out. The struct
    // itself lives on the stack.
    const std::unique_ptr<WebPPicture, PictureFree> picture_owner(&picture);
    picture.width = raster.width();
    picture.height = raster.height();
    // A lossless encode works from ARGB samples and a lossy one from YUV, so the import converts
    // to whichever one is set here.
    picture.use_argb = coding.lossless ? 1 : 0;
    // BGRX ignores the fourth byte, which makes the encoded image opaque.
    const auto import = coding.alpha ? WebPPictureImportBGRA : WebPPictureImportBGRX;
    if (!import(&picture, raster.data(), static_cast<int>(raster.stride())))
        throw Error(kOutOfResources);

    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &encoded.memory;
    EncodeProgress progress{work};
    picture.progress_hook = tell_progress;
    picture.user_data = &progress;
    if (!WebPEncode(&config, &picture)) {
        // The stop check comes first, so an encode ended by the progress hook is handled as a stop
        // before the failure is reported as an encoder error.
        work.check_stop();
        throw_webp_encoding_error(picture.error_code);
    }
    // If libwebp's last report was below 100, the rest is counted here so the work always reaches
    // 100.
    work.count_encoded(100 - progress.told, 100);  // libwebp's last report may fall short
}

}  // namespace

// The whole image is encoded in memory before write_whole_file is called. An encoder error
// therefore creates no file.
WriteResult write_webp(const Raster& raster, const std::filesystem::path& file_name,
                       const WebpCoding& coding, OutputMetadata* metadata, const ImageWork& work) {
    EncodedWebp encoded;
    encode_webp(raster, coding, work, encoded);
    if (!has_chunks(metadata)) return write_whole_file(file_name, encoded.bytes(), work);
    return write_whole_file(file_name, with_metadata_chunks(encoded.bytes(), *metadata), work);
}

// The same bytes write_webp would store, with the same checks and metadata chunks, returned
// instead of written.
std::vector<std::uint8_t> webp_bytes(const Raster& raster, const WebpCoding& coding,
                                     OutputMetadata* metadata, const ImageWork& work) {
    EncodedWebp encoded;
    encode_webp(raster, coding, work, encoded);
    if (!has_chunks(metadata)) return {encoded.bytes().begin(), encoded.bytes().end()};
    return with_metadata_chunks(encoded.bytes(), *metadata);
}

}  // namespace pixmerle
