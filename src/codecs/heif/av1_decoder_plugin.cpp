/*
 * Serves libheif as its AV1 decoder plugin, built over dav1d with dav1d's logger switched off.
 * libheif makes a Decoder through new_decoder, appends the coded bytes with push_data (possibly
 * over several calls), may set strictness, then calls decode_image and finally free_decoder.
 * decode_image opens a fresh dav1d context for its call, hands it every gathered byte, takes the
 * first picture and copies its planes into a new heif_image through picture_to_image. Failures go
 * back to libheif as heif_error values; push_data catches allocation failure so no exception
 * leaves these callbacks.
 */
#include "codecs/heif/av1_decoder_plugin.h"

#include <dav1d/dav1d.h>
#include <libheif/heif.h>
#include <libheif/heif_plugin.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "base/pixel_limits.h"

namespace pixmerle {
namespace {

// Above libheif's own AV1 decoders, so libheif picks this one.
constexpr int kPriority = 200;

// Fixed results handed back to libheif; their messages are string literals, so they stay valid
// however long libheif holds them.
constexpr heif_error kOk = {heif_error_Ok, heif_suberror_Unspecified, "Success"};
constexpr heif_error kOutOfMemory = {heif_error_Memory_allocation_error, heif_suberror_Unspecified,
                                     "Out of system resources"};
constexpr heif_error kInvalidData = {heif_error_Decoder_plugin_error, heif_suberror_Unspecified,
                                     "Invalid AV1 data"};
constexpr heif_error kNoPicture = {heif_error_Decoder_plugin_error, heif_suberror_Unspecified,
                                   "The AV1 data holds no picture"};
constexpr heif_error kUnsupportedLayout = {heif_error_Unsupported_feature,
                                           heif_suberror_Unsupported_color_conversion,
                                           "Unsupported AV1 picture layout"};

// State of one decode: the coded AV1 bytes gathered over push_data calls, and whether libheif
// asked for strict decoding, which decode_image passes on as dav1d's strict standard compliance.
struct Decoder {
    std::vector<std::uint8_t> data;
    bool strict = false;
};

// Deleters so that the dav1d context, the dav1d picture and the heif_image are released on every
// early return.
struct ContextClose {
    void operator()(Dav1dContext* context) const { dav1d_close(&context); }
};
struct PictureRelease {
    void operator()(Dav1dPicture* picture) const { dav1d_picture_unref(picture); }
};
struct ImageRelease {
    void operator()(heif_image* image) const { heif_image_release(image); }
};

// How a dav1d pixel layout maps onto libheif's colorspace and chroma, with the per-axis shifts
// that give the chroma planes' size from the luma's.
struct PlaneLayout {
    heif_colorspace colorspace;
    heif_chroma chroma;
    int chroma_shift_x;  // log2 of the chroma planes' subsampling
    int chroma_shift_y;
    bool has_chroma;
};

// Fills `out` for the four layouts dav1d defines; any other value returns false, which
// picture_to_image turns into kUnsupportedLayout. I422, for example, halves only horizontally, so
// shift_x is 1 and shift_y 0.
bool layout_of(Dav1dPixelLayout layout, PlaneLayout& out) {
    switch (layout) {
        case DAV1D_PIXEL_LAYOUT_I400:
            out = {heif_colorspace_monochrome, heif_chroma_monochrome, 0, 0, false};
            return true;
        case DAV1D_PIXEL_LAYOUT_I420:
            out = {heif_colorspace_YCbCr, heif_chroma_420, 1, 1, true};
            return true;
        case DAV1D_PIXEL_LAYOUT_I422:
            out = {heif_colorspace_YCbCr, heif_chroma_422, 1, 0, true};
            return true;
        case DAV1D_PIXEL_LAYOUT_I444:
            out = {heif_colorspace_YCbCr, heif_chroma_444, 0, 0, true};
            return true;
    }
    return false;
}

// Copies one plane of dav1d's picture into a new plane of `image`.
heif_error copy_plane(heif_image* image, heif_channel channel, const void* source,
                      std::ptrdiff_t source_stride, int width, int height, int bit_depth) {
    const heif_error added = heif_image_add_plane(image, channel, width, height, bit_depth);
    if (added.code != heif_error_Ok) return added;
    int stride = 0;
    std::uint8_t* target = heif_image_get_plane(image, channel, &stride);
    if (target == nullptr) return kOutOfMemory;
    // Samples above 8 bits take two bytes each, so a 10-bit row of 100 samples copies 200 bytes.
    const std::size_t row_bytes = static_cast<std::size_t>(width) * (bit_depth > 8 ? 2 : 1);
    const auto* from = static_cast<const std::uint8_t*>(source);
    // libheif picks the new plane's stride, which can differ from dav1d's, so rows are copied one
    // at a time rather than in one block.
    for (int y = 0; y < height; ++y) {
        std::memcpy(target + static_cast<std::ptrdiff_t>(y) * stride, from + y * source_stride,
                    row_bytes);
    }
    return kOk;
}

// The colour description the AV1 stream carries; libheif prefers the file's own, when
// the file has one.
void describe_colours(heif_image* image, const Dav1dSequenceHeader& sequence) {
    // Builds an nclx profile from the sequence header's primaries, transfer, matrix and range and
    // sets it on the image; the profile allocated here is freed after being set, and if the
    // allocation fails the image carries no colour description from the stream.
    heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
    if (nclx == nullptr) return;
    heif_nclx_color_profile_set_color_primaries(nclx, static_cast<std::uint16_t>(sequence.pri));
    heif_nclx_color_profile_set_transfer_characteristics(nclx,
                                                         static_cast<std::uint16_t>(sequence.trc));
    heif_nclx_color_profile_set_matrix_coefficients(nclx,
                                                    static_cast<std::uint16_t>(sequence.mtrx));
    nclx->full_range_flag = sequence.color_range != 0;
    heif_image_set_nclx_color_profile(image, nclx);
    heif_nclx_color_profile_free(nclx);
}

// Converts a decoded dav1d picture into a new heif_image; *out receives it only after every plane
// copied, and on any failure `image` releases the partly filled image and *out is left as it was.
heif_error picture_to_image(const Dav1dPicture& picture, heif_image** out) {
    PlaneLayout layout{};
    if (!layout_of(picture.p.layout, layout)) return kUnsupportedLayout;
    const int width = picture.p.w;
    const int height = picture.p.h;
    heif_image* created = nullptr;
    const heif_error made =
        heif_image_create(width, height, layout.colorspace, layout.chroma, &created);
    if (made.code != heif_error_Ok) return made;
    std::unique_ptr<heif_image, ImageRelease> image(created);

    heif_error copied = copy_plane(image.get(), heif_channel_Y, picture.data[0], picture.stride[0],
                                   width, height, picture.p.bpc);
    if (layout.has_chroma) {
        // Chroma sides round up: an I420 picture 5 pixels wide has chroma planes (5 + 1) >> 1 = 3
        // samples wide.
        const int chroma_width =
            (width + (1 << layout.chroma_shift_x) - 1) >> layout.chroma_shift_x;
        const int chroma_height =
            (height + (1 << layout.chroma_shift_y) - 1) >> layout.chroma_shift_y;
        // Cb and Cr come from dav1d's planes 1 and 2, which share dav1d's chroma stride in
        // stride[1]; the loop stops at the first failed copy, a failed luma copy included.
        for (const auto& [channel, plane] : {std::pair{heif_channel_Cb, 1}, {heif_channel_Cr, 2}}) {
            if (copied.code != heif_error_Ok) break;
            copied = copy_plane(image.get(), channel, picture.data[plane], picture.stride[1],
                                chroma_width, chroma_height, picture.p.bpc);
        }
    }
    if (copied.code != heif_error_Ok) return copied;
    // Only pictures that carry a sequence header get an nclx description from the stream.
    if (picture.seq_hdr != nullptr) describe_colours(image.get(), *picture.seq_hdr);
    *out = image.release();
    return kOk;
}

const char* plugin_name() { return "dav1d, quiet"; }

// Bids kPriority for AV1 and 0, meaning not supported, for every other format.
int supports(heif_compression_format format) {
    return format == heif_compression_AV1 ? kPriority : 0;
}

// Allocation failure is reported as kOutOfMemory instead of throwing across libheif's C interface.
heif_error new_decoder(void** decoder) {
    *decoder = new (std::nothrow) Decoder;
    return *decoder != nullptr ? kOk : kOutOfMemory;
}

void free_decoder(void* decoder) { delete static_cast<Decoder*>(decoder); }

// Appends rather than replaces, so data pushed over several calls forms one stream; if growing
// fails, the earlier bytes stay and kOutOfMemory is returned.
heif_error push_data(void* decoder, const void* data, size_t size) {
    auto& stream = static_cast<Decoder*>(decoder)->data;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    try {
        stream.insert(stream.end(), bytes, bytes + size);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    return kOk;
}

void set_strict_decoding(void* decoder, int flag) {
    static_cast<Decoder*>(decoder)->strict = flag != 0;
}

// Decodes the gathered bytes from scratch with a context used only for this call; the stored bytes
// are not consumed, so a second call decodes the same stream again.
heif_error decode_image(void* decoder, heif_image** out) {
    const Decoder& stream = *static_cast<Decoder*>(decoder);
    Dav1dSettings settings;
    dav1d_default_settings(&settings);
    settings.logger.callback = nullptr;  // the reason of this decoder
    // dav1d itself refuses pictures of more than kMaxPixels pixels.
    settings.frame_size_limit = static_cast<unsigned>(kMaxPixels);
    // With all_layers at 0 dav1d returns only the highest spatial layer instead of every layer.
    settings.all_layers = 0;
    settings.max_frame_delay = 1;  // one still picture: no frames held back
    settings.strict_std_compliance = stream.strict ? 1 : 0;
    Dav1dContext* opened = nullptr;
    // Any failure to open a context is reported as out of memory.
    if (dav1d_open(&opened, &settings) < 0) return kOutOfMemory;
    const std::unique_ptr<Dav1dContext, ContextClose> context(opened);

    Dav1dData data{};
    // dav1d takes input in its own reference-counted buffer, so the bytes are copied into it once;
    // data.sz then tracks how much dav1d has not yet taken.
    std::uint8_t* buffer = dav1d_data_create(&data, stream.data.size());
    if (buffer == nullptr) return kOutOfMemory;
    std::memcpy(buffer, stream.data.data(), stream.data.size());

    Dav1dPicture picture{};
    // Alternates sending and receiving: dav1d_send_data may take only part of the data and answer
    // EAGAIN until a picture is drawn off, and dav1d_get_picture answers EAGAIN while it still
    // needs input. A picture ends the loop; EAGAIN with no input left means the stream held no
    // picture; any other error means damaged data.
    for (;;) {
        if (data.sz > 0) {
            const int sent = dav1d_send_data(context.get(), &data);
            if (sent < 0 && sent != DAV1D_ERR(EAGAIN)) {
                dav1d_data_unref(&data);
                return kInvalidData;
            }
        }
        const int got = dav1d_get_picture(context.get(), &picture);
        if (got == 0) break;
        if (got != DAV1D_ERR(EAGAIN) || data.sz == 0) {
            dav1d_data_unref(&data);
            return got == DAV1D_ERR(EAGAIN) ? kNoPicture : kInvalidData;
        }
    }
    // Whatever input remains unsent is dropped; `held` releases the picture after picture_to_image
    // has copied its planes.
    dav1d_data_unref(&data);
    const std::unique_ptr<Dav1dPicture, PictureRelease> held(&picture);
    return picture_to_image(picture, out);
}

// The callback table libheif registers; no initialisation or deinitialisation hooks are needed.
constexpr heif_decoder_plugin kPlugin = {
    .plugin_api_version = 3,
    .get_plugin_name = plugin_name,
    .init_plugin = nullptr,
    .deinit_plugin = nullptr,
    .does_support_format = supports,
    .new_decoder = new_decoder,
    .free_decoder = free_decoder,
    .push_data = push_data,
    .decode_image = decode_image,
    .set_strict_decoding = set_strict_decoding,
    .id_name = "dav1d-quiet",
};

}  // namespace

// kPlugin has static storage, so the table libheif is handed stays valid for the whole process.
void register_quiet_av1_decoder() {
    static std::once_flag registered;
    std::call_once(registered, [] { heif_register_decoder_plugin(&kPlugin); });
}

}  // namespace pixmerle
