/*
 * Encodes a raster to HEIC or AVIF bytes through libheif and, for the file writers, hands those
 * bytes to write_whole_file. encode_heif does the work for both formats, told apart only by the
 * Coding it is given. It allocates a context, finds an encoder for the compression, and copies the
 * raster into a libheif RGB or RGBA image with the ICC profile attached. It then encodes, adds
 * EXIF and XMP to the encoded handle, and writes the whole file into a vector through
 * append_bytes. Each libheif object is held by a unique_ptr with its release function, so a thrown
 * Error frees what was made.
 */
#include "codecs/heif/heif_writer.h"

#include <libheif/heif.h>

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/error.h"
#include "codecs/output_file.h"
#include "codecs/rgb_rows.h"
#include "codecs/writer_texts.h"

namespace pixmerle {
namespace {

// Which libheif compression to ask for, and the format name that encoder error messages carry.
struct Coding {
    heif_compression_format compression;
    const char* name;  // for messages
};
constexpr Coding kHevc{heif_compression_HEVC, "HEIC"};
constexpr Coding kAv1{heif_compression_AV1, "AVIF"};

// Deleters that let unique_ptr release each libheif object through its own function on every exit,
// including when check throws.
struct ContextFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct EncoderRelease {
    void operator()(heif_encoder* encoder) const { heif_encoder_release(encoder); }
};
struct ImageRelease {
    void operator()(heif_image* image) const { heif_image_release(image); }
};

// Turns a libheif error into an Error. It does nothing on heif_error_Ok, gives the shared
// out-of-resources reason for an allocation failure, and otherwise gives the encoder message with
// the format name, or a fixed text when libheif gives no message.
void check(const heif_error& error, const Coding& coding) {
    if (error.code == heif_error_Ok) return;
    if (error.code == heif_error_Memory_allocation_error) throw Error(kOutOfResources);
    throw Error(writer_texts::encoder_error(
        coding.name, error.message != nullptr ? error.message : "encoding failed"));
}

// The raster as libheif's interleaved 8-bit RGB image, or RGBA with the fourth byte as
// straight alpha.
std::unique_ptr<heif_image, ImageRelease> rgb_image(const Raster& raster, bool alpha,
                                                    const Coding& coding) {
    heif_image* created = nullptr;
    check(heif_image_create(raster.width(), raster.height(), heif_colorspace_RGB,
                            alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                            &created),
          coding);
    // Owned only once creation succeeded; from here the image is released if adding the plane or
    // anything later throws.
    std::unique_ptr<heif_image, ImageRelease> image(created);
    // One interleaved plane of 8 bits a channel holds all three or four samples of each pixel.
    check(
        heif_image_add_plane(created, heif_channel_interleaved, raster.width(), raster.height(), 8),
        coding);
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(created, heif_channel_interleaved, &stride);
    // Output rows sit stride bytes apart as libheif reports them, which may exceed width times
    // bytes per pixel; the cast keeps y times stride in ptrdiff_t.
    for (int y = 0; y < raster.height(); ++y) {
        std::uint8_t* out = plane + static_cast<std::ptrdiff_t>(y) * stride;
        // The fourth source byte becomes alpha only when asked; otherwise it is dropped, giving
        // three bytes a pixel.
        if (alpha)
            bgra_to_rgba(raster.row(y), raster.width(), out);
        else
            bgrx_to_rgb(raster.row(y), raster.width(), out);
    }
    return image;
}

// libheif's writer callback appends each chunk to the vector passed as userdata, so the file is
// assembled in memory. An allocation failure is returned as libheif's memory error instead of
// thrown through libheif, and check turns it into kOutOfResources.
heif_error append_bytes(heif_context*, const void* data, std::size_t size, void* userdata) {
    auto& bytes = *static_cast<std::vector<std::uint8_t>*>(userdata);
    try {
        const auto* begin = static_cast<const std::uint8_t*>(data);
        bytes.insert(bytes.end(), begin, begin + size);
    } catch (const std::bad_alloc&) {
        return {heif_error_Memory_allocation_error, heif_suberror_Unspecified, "out of memory"};
    }
    return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

struct HandleRelease {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};

std::vector<std::uint8_t> encode_heif(const Raster& raster, const HeifCoding& settings,
                                      const Coding& coding, const OutputMetadata* metadata) {
    // An empty raster is refused before any libheif object is made.
    if (raster.empty()) throw Error(writer_texts::without_pixels(coding.name));
    const std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
    if (!context) throw Error(kOutOfResources);
    heif_encoder* found = nullptr;
    // Fails through check when this libheif has no encoder for the compression.
    check(heif_context_get_encoder_for_format(context.get(), coding.compression, &found), coding);
    const std::unique_ptr<heif_encoder, EncoderRelease> encoder(found);
    check(heif_encoder_set_lossy_quality(found, settings.quality), coding);

    const auto image = rgb_image(raster, settings.alpha, coding);
    // The profile is attached as a raw prof colour profile only when metadata exists and holds
    // one.
    if (metadata != nullptr && !metadata->icc_profile.empty()) {
        check(heif_image_set_raw_color_profile(image.get(), "prof", metadata->icc_profile.data(),
                                               metadata->icc_profile.size()),
              coding);
    }
    heif_image_handle* encoded = nullptr;
    // Null options leave the encoding to libheif's defaults; the handle of the encoded image is
    // what the metadata items are attached to.
    check(heif_context_encode_image(context.get(), image.get(), found, nullptr, &encoded), coding);
    const std::unique_ptr<heif_image_handle, HandleRelease> handle(encoded);
    if (metadata != nullptr) {
        const MetadataBlocks& blocks = metadata->blocks;
        // EXIF and XMP each become an item of the encoded image only when non-empty; the blocks'
        // IPTC and comments are not written.
        if (!blocks.exif.empty()) {
            check(heif_context_add_exif_metadata(context.get(), encoded, blocks.exif.data(),
                                                 static_cast<int>(blocks.exif.size())),
                  coding);
        }
        if (!blocks.xmp.empty()) {
            check(heif_context_add_XMP_metadata(context.get(), encoded, blocks.xmp.data(),
                                                static_cast<int>(blocks.xmp.size())),
                  coding);
        }
    }

    std::vector<std::uint8_t> bytes;
    // Version 1 of libheif's writer struct, with `bytes` as the userdata append_bytes fills.
    heif_writer writer{1, append_bytes};
    // Written only after every item is added, so the returned bytes hold the image with its
    // metadata.
    check(heif_context_write(context.get(), &writer, &bytes), coding);
    return bytes;
}

}  // namespace

// The whole encoded file exists in memory before write_whole_file receives it together with the
// work.
WriteResult write_heic(const Raster& raster, const std::filesystem::path& file_name,
                       const HeifCoding& settings, OutputMetadata* metadata,
                       const ImageWork& work) {
    return write_whole_file(file_name, heic_bytes(raster, settings, metadata), work);
}

WriteResult write_avif(const Raster& raster, const std::filesystem::path& file_name,
                       const HeifCoding& settings, OutputMetadata* metadata,
                       const ImageWork& work) {
    return write_whole_file(file_name, avif_bytes(raster, settings, metadata), work);
}

// The work parameter is unnamed and unused, since bytes kept in memory are not published.
std::vector<std::uint8_t> heic_bytes(const Raster& raster, const HeifCoding& settings,
                                     OutputMetadata* metadata, const ImageWork&) {
    return encode_heif(raster, settings, kHevc, metadata);
}

std::vector<std::uint8_t> avif_bytes(const Raster& raster, const HeifCoding& settings,
                                     OutputMetadata* metadata, const ImageWork&) {
    return encode_heif(raster, settings, kAv1, metadata);
}

}  // namespace pixmerle
