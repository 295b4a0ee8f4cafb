#include "codecs/heif/heif_decoder.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/pixel_limits.h"
#include "codecs/codec.h"
#include "codecs/file_bytes.h"
#include "codecs/heif/av1_decoder_plugin.h"
#include "codecs/heif/heif_boxes.h"
#include "imaging/colour/nclx_profile.h"
#include "imaging/pixels/decoder_image.h"

namespace pixmerle {
namespace {

void check(const heif_error& error) {
    if (error.code == heif_error_Ok) return;
    // libheif's own bounds on sizes and counts, below what memory would allow.
    if (error.subcode == heif_suberror_Security_limit_exceeded)
        throw Error("HEIF image exceeds the sizes the decoder reads");
    if (error.code == heif_error_Memory_allocation_error) throw Error(kOutOfResources);
    // Some of libheif's messages end in a line break: the message is one line of ours.
    std::string_view message = error.message != nullptr ? error.message : "";
    while (!message.empty() && std::isspace(static_cast<unsigned char>(message.back())))
        message.remove_suffix(1);
    throw Error(message.empty() ? "Invalid HEIF data" : std::string(message));
}

struct ContextDeleter {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleDeleter {
    void operator()(const heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageDeleter {
    void operator()(const heif_image* image) const { heif_image_release(image); }
};
struct OptionsDeleter {
    void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};

using Context = std::unique_ptr<heif_context, ContextDeleter>;
using Handle = std::unique_ptr<const heif_image_handle, HandleDeleter>;
using DecodedImage = std::unique_ptr<heif_image, ImageDeleter>;

Context new_context() {
    register_quiet_av1_decoder();
    Context context(heif_context_alloc());
    if (!context) throw Error(kOutOfResources);
    return context;
}

// The primary image of a context that has read the file's boxes, and the sizes its
// properties allow. libheif 1.15 decodes with every crop and turn applied in the order the
// file lists them, but leaves those listed before the stored size ("ispe") out of the size
// it reports: files that list them so (avifenc's) state the coded size, and libheif's own
// encoder lists a turn before a size that is already turned. Where the boxes' walk
// (primary_shown_size) and libheif's size differ, only the decode tells which the file
// means; both are checked against the pixel limit, since libheif allocates as it decodes.
struct PrimaryImage {
    Handle handle;
    DeclaredSize reported;               // libheif's
    std::optional<DeclaredSize> walked;  // the walk's, where it differs from libheif's
};

PrimaryImage primary_image(heif_context* context, const ReadAt& read, std::uint64_t size) {
    heif_image_handle* primary = nullptr;
    check(heif_context_get_primary_image_handle(context, &primary));
    PrimaryImage image{Handle(primary),
                       {static_cast<std::uint32_t>(heif_image_handle_get_width(primary)),
                        static_cast<std::uint32_t>(heif_image_handle_get_height(primary))},
                       std::nullopt};
    require_decodable_size(image.reported.width, image.reported.height);
    const std::optional<DeclaredSize> walked = primary_shown_size(read, size);
    if (walked &&
        (walked->width != image.reported.width || walked->height != image.reported.height)) {
        require_decodable_size(walked->width, walked->height);
        image.walked = walked;
    }
    return image;
}

// A decoded size is one that the primary image's properties allow: a file whose coded
// image is of another size would give another size than its header stage.
void require_allowed_size(const PrimaryImage& image, const heif_image* decoded) {
    const auto width = static_cast<std::uint32_t>(heif_image_get_primary_width(decoded));
    const auto height = static_cast<std::uint32_t>(heif_image_get_primary_height(decoded));
    const auto is = [&](const DeclaredSize& allowed) {
        return allowed.width == width && allowed.height == height;
    };
    if (!is(image.reported) && !(image.walked && is(*image.walked)))
        throw Error("HEIF image size differs from its header");
}

// libheif reads the file's boxes through these (libheif 1.15 reads the coded data too,
// without decoding it), and asks whether the file reaches a place before it reads there.
struct OpenFile {
    std::FILE* file;
    std::int64_t size;
};

OpenFile& open_file(void* userdata) { return *static_cast<OpenFile*>(userdata); }

std::int64_t file_position(void* userdata) { return ftello(open_file(userdata).file); }

int read_file(void* data, std::size_t size, void* userdata) {
    return std::fread(data, 1, size, open_file(userdata).file) == size ? 0 : -1;
}

int seek_file(std::int64_t position, void* userdata) {
    return fseeko(open_file(userdata).file, static_cast<off_t>(position), SEEK_SET);
}

heif_reader_grow_status file_reaches(std::int64_t target_size, void* userdata) {
    return target_size <= open_file(userdata).size ? heif_reader_grow_status_size_reached
                                                   : heif_reader_grow_status_size_beyond_eof;
}

constexpr heif_reader kFileReader{1, file_position, read_file, seek_file, file_reaches};

// The image in its coded colours, only for its size.
DecodedImage decode_as_stored(const heif_image_handle* handle) {
    heif_image* decoded = nullptr;
    check(heif_decode_image(handle, &decoded, heif_colorspace_undefined, heif_chroma_undefined,
                            nullptr));
    return DecodedImage(decoded);
}

DecodedImage decode_interleaved(const heif_image_handle* handle, bool alpha) {
    const std::unique_ptr<heif_decoding_options, OptionsDeleter> options(
        heif_decoding_options_alloc());
    if (!options) throw Error(kOutOfResources);
    options->convert_hdr_to_8bit = 1;
    heif_image* decoded = nullptr;
    check(heif_decode_image(handle, &decoded, heif_colorspace_RGB,
                            alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                            options.get()));
    return DecodedImage(decoded);
}

// libheif's R, G, B(, A) rows into the image's BGRA rows.
template <int Channels>
void copy_rows(const std::uint8_t* plane, int stride, Image& image) {
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* in = plane + static_cast<std::ptrdiff_t>(y) * stride;
        std::uint8_t* out = image.bgra.data() + static_cast<std::size_t>(y) * image.width * 4;
        for (int x = 0; x < image.width; ++x, in += Channels, out += 4) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = Channels == 4 ? in[3] : 255;
        }
    }
}

void copy_pixels(const heif_image* decoded, bool alpha, Image& image) {
    int stride = 0;
    const std::uint8_t* plane =
        heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    if (plane == nullptr) throw Error("HEIF image has no pixels");
    if (alpha)
        copy_rows<4>(plane, stride, image);
    else
        copy_rows<3>(plane, stride, image);
}

struct NclxFree {
    void operator()(heif_color_profile_nclx* nclx) const { heif_nclx_color_profile_free(nclx); }
};

// The embedded ICC profile, or one built from the nclx colour description. A profile
// that cannot be read is ignored: the pixels are then taken as sRGB.
std::vector<std::uint8_t> colour_profile_of(const heif_image_handle* handle) {
    const std::size_t size = heif_image_handle_get_raw_color_profile_size(handle);
    if (size > 0 && size <= kMaxIccProfileBytes) {
        std::vector<std::uint8_t> profile(size);
        if (heif_image_handle_get_raw_color_profile(handle, profile.data()).code == heif_error_Ok)
            return profile;
    }
    heif_color_profile_nclx* found = nullptr;
    if (heif_image_handle_get_nclx_color_profile(handle, &found).code != heif_error_Ok) return {};
    const std::unique_ptr<heif_color_profile_nclx, NclxFree> nclx(found);
    // Unspecified primaries come without chromaticities: taken as sRGB, as untagged files.
    if (nclx->color_primaries == heif_color_primaries_unspecified) return {};
    const std::optional<TransferCurve> curve = transfer_curve_for(nclx->transfer_characteristics);
    if (!curve) return {};
    const Chromaticities primaries{nclx->color_primary_red_x,   nclx->color_primary_red_y,
                                   nclx->color_primary_green_x, nclx->color_primary_green_y,
                                   nclx->color_primary_blue_x,  nclx->color_primary_blue_y,
                                   nclx->color_primary_white_x, nclx->color_primary_white_y};
    return profile_for(primaries, *curve);
}

// The pixel limit, checked on every size the boxes declare before libheif reads them:
// libheif allocates by them as it reads, and its own bound is larger than ours.
void require_declared_sizes_decodable(const ReadAt& read, std::uint64_t size) {
    for (const DeclaredSize declared : declared_image_sizes(read, size))
        if (!pixels_within_limit(declared.width, declared.height))
            require_decodable_size(declared.width, declared.height);
}

// libheif 1.15 reads only still images: a file of image-sequence brands without one has
// no "meta" box (or no primary item in it) for it to read.
void check_read(const heif_error& error, std::span<const std::uint8_t> head) {
    const bool no_still_image = error.subcode == heif_suberror_No_meta_box ||
                                error.subcode == heif_suberror_No_pitm_box ||
                                error.subcode == heif_suberror_No_or_invalid_primary_item;
    const std::optional<HeifBrands> brands = heif_brands(head);
    if (no_still_image && brands && brands->sequence)
        throw Error(brands->format == ImageFormat::Avif
                        ? "AVIF image sequences (animations) are not supported"
                        : "HEIF image sequences (animations) are not supported");
    check(error);
}

}  // namespace

std::optional<ImageFormat> sniff_heif(std::span<const std::uint8_t> bytes) {
    const std::optional<HeifBrands> brands = heif_brands(bytes);
    if (!brands) return std::nullopt;
    return brands->format;
}

namespace {

std::vector<std::uint8_t> metadata_block(const heif_image_handle* handle, heif_item_id id) {
    std::vector<std::uint8_t> bytes(heif_image_handle_get_metadata_size(handle, id));
    if (bytes.empty() ||
        heif_image_handle_get_metadata(handle, id, bytes.data()).code != heif_error_Ok)
        return {};
    return bytes;
}

// The first metadata item of `type` (and, for "mime" items, `content_type`).
std::vector<std::uint8_t> first_metadata(const heif_image_handle* handle, const char* type,
                                         std::string_view content_type = {}) {
    const int count = heif_image_handle_get_number_of_metadata_blocks(handle, type);
    if (count <= 0) return {};
    std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
    heif_image_handle_get_list_of_metadata_block_IDs(handle, type, ids.data(), count);
    for (const heif_item_id id : ids) {
        const char* found = heif_image_handle_get_metadata_content_type(handle, id);
        if (content_type.empty() || (found != nullptr && found == content_type))
            return metadata_block(handle, id);
    }
    return {};
}

// The Exif and XMP items. An Exif item starts with the offset of its TIFF header past the
// 4 bytes that hold it (after a "Exif\0\0" as a rule); one whose offset leaves the item
// is left out.
MetadataBlocks metadata_blocks_of(const heif_image_handle* handle) {
    MetadataBlocks blocks;
    const std::vector<std::uint8_t> exif = first_metadata(handle, "Exif");
    if (exif.size() > 4) {
        const std::uint64_t offset =
            (std::uint64_t{exif[0]} << 24) | (exif[1] << 16) | (exif[2] << 8) | exif[3];
        if (offset < exif.size() - 4)
            blocks.exif.assign(exif.begin() + 4 + static_cast<std::ptrdiff_t>(offset), exif.end());
    }
    const std::vector<std::uint8_t> xmp = first_metadata(handle, "mime", "application/rdf+xml");
    blocks.xmp.assign(xmp.begin(), xmp.end());
    return blocks;
}

}  // namespace

WholeImageHeader heif_header(SourceFile& file) {
    if (file.size() > static_cast<std::uint64_t>(INT64_MAX)) throw Error(kOutOfResources);
    OpenFile open{file.get(), static_cast<std::int64_t>(file.size())};
    std::rewind(file.get());
    std::uint8_t head[kHeadBytes];
    const std::size_t head_size = std::fread(head, 1, sizeof head, file.get());
    require_declared_sizes_decodable(read_at_file(file.get()), file.size());
    std::rewind(file.get());
    const Context context = new_context();
    const heif_error read =
        heif_context_read_from_reader(context.get(), &kFileReader, &open, nullptr);
    std::rewind(file.get());
    check_read(read, std::span<const std::uint8_t>(head, head_size));
    const PrimaryImage primary =
        primary_image(context.get(), read_at_file(file.get()), file.size());
    std::rewind(file.get());
    DeclaredSize shown = primary.reported;
    if (primary.walked) {
        // Only the decode tells which of the two sizes the file means.
        const DecodedImage decoded = decode_as_stored(primary.handle.get());
        require_allowed_size(primary, decoded.get());
        shown = {static_cast<std::uint32_t>(heif_image_get_primary_width(decoded.get())),
                 static_cast<std::uint32_t>(heif_image_get_primary_height(decoded.get()))};
    }
    const auto width = static_cast<int>(shown.width);
    const auto height = static_cast<int>(shown.height);
    const std::uint64_t pixels =
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    // The whole file, read in one go, and the decoded BGRA image. libheif holds the decoded
    // planes (up to 16 bits in 4:4:4 and alpha: 8 bytes a pixel) and their conversion to
    // interleaved RGBA (4) beside the output.
    return {.width = width,
            .height = height,
            .decode_need = file.size() + pixels * 4 + pixels * 12,
            .declares_opaque = heif_image_handle_has_alpha_channel(primary.handle.get()) == 0};
}

std::vector<std::uint8_t> read_heif_exif(const std::filesystem::path& path) {
    const std::vector<std::uint8_t> bytes = read_file_bytes(path);
    require_declared_sizes_decodable(read_at_bytes(bytes), bytes.size());
    const Context context = new_context();
    check_read(heif_context_read_from_memory_without_copy(context.get(), bytes.data(), bytes.size(),
                                                          nullptr),
               bytes);
    return metadata_blocks_of(
               primary_image(context.get(), read_at_bytes(bytes), bytes.size()).handle.get())
        .exif;
}

Image decode_heif(std::span<const std::uint8_t> bytes) {
    require_declared_sizes_decodable(read_at_bytes(bytes), bytes.size());
    const Context context = new_context();
    check_read(heif_context_read_from_memory_without_copy(context.get(), bytes.data(), bytes.size(),
                                                          nullptr),
               bytes);
    const PrimaryImage shown = primary_image(context.get(), read_at_bytes(bytes), bytes.size());
    const heif_image_handle* primary = shown.handle.get();
    const bool alpha = heif_image_handle_has_alpha_channel(primary) != 0;
    const DecodedImage decoded = decode_interleaved(primary, alpha);
    require_allowed_size(shown, decoded.get());
    const int width = heif_image_get_width(decoded.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(decoded.get(), heif_channel_interleaved);
    Image image = make_image(width, height);
    copy_pixels(decoded.get(), alpha, image);
    image.opaque = !alpha || every_alpha_opaque(image);
    // libheif has already applied the turn and mirror: the orientation stays upright.
    image.metadata.icc_profile = colour_profile_of(primary);
    image.metadata.blocks = metadata_blocks_of(primary);
    return image;
}

}  // namespace pixmerle
