#include "codecs/webp/webp_decoder.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "codecs/file_bytes.h"
#include "codecs/webp/webp_orientation.h"
#include "imaging/pixels/decoder_image.h"

namespace pixmerle {
namespace {

constexpr int kLosslessFormat = 2;  // WebPBitstreamFeatures::format of a VP8L image

// libwebp reads the features from the first chunks: 64 KiB hold them unless a large chunk
// (an ICC profile, an alpha plane) comes before the image's.
constexpr std::size_t kFeatureBytes = std::size_t{64} << 10;

// Set on the decoded image of a still VP8L file only.
bool coded_lossless(const WebPBitstreamFeatures& features) {
    return !features.has_animation && features.format == kLosslessFormat;
}

// Whether WebPGetFeatures gave on a prefix what it gives on the whole file: not so when it
// wants more data, nor for a still image whose coding lies past the prefix (format 0).
bool settled_by_prefix(VP8StatusCode status, const WebPBitstreamFeatures& features) {
    if (status == VP8_STATUS_NOT_ENOUGH_DATA) return false;
    return status != VP8_STATUS_OK || features.has_animation || features.format != 0;
}

[[noreturn]] void fail(VP8StatusCode status) {
    switch (status) {
        case VP8_STATUS_OUT_OF_MEMORY:
            throw Error(kOutOfResources);
        case VP8_STATUS_NOT_ENOUGH_DATA:
            throw Error("WebP data is truncated");
        case VP8_STATUS_UNSUPPORTED_FEATURE:
            throw Error("Unsupported WebP feature");
        default:
            throw Error("Invalid WebP data");
    }
}

// Decodes one bitstream into BGRA rows of `stride` bytes starting at `rows`, within the
// `size` bytes from there.
VP8StatusCode decode_into(std::span<const std::uint8_t> bitstream, std::uint8_t* rows,
                          std::size_t stride, std::size_t size) {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) throw Error("Unsupported WebP library version");
    config.output.colorspace = MODE_BGRA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = rows;
    config.output.u.RGBA.stride = static_cast<int>(stride);
    config.output.u.RGBA.size = size;
    const VP8StatusCode status = WebPDecode(bitstream.data(), bitstream.size(), &config);
    WebPFreeDecBuffer(&config.output);  // frees nothing of ours: the memory is external
    return status;
}

// A still image, decoded straight into the output's rows.
void decode_still(std::span<const std::uint8_t> bytes, Image& image) {
    const VP8StatusCode status = decode_into(
        bytes, image.bgra.data(), static_cast<std::size_t>(image.width) * 4, image.bgra.size());
    if (status != VP8_STATUS_OK) fail(status);
}

struct DemuxDeleter {
    void operator()(WebPDemuxer* demuxer) const { WebPDemuxDelete(demuxer); }
};

}  // namespace

bool declares_alpha(std::span<const std::uint8_t> bytes) {
    const WebPData data{bytes.data(), bytes.size()};
    WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
    const std::unique_ptr<WebPDemuxer, DemuxDeleter> demuxer(WebPDemuxPartial(&data, &state));
    if (demuxer && state >= WEBP_DEMUX_PARSED_HEADER)
        return (WebPDemuxGetI(demuxer.get(), WEBP_FF_FORMAT_FLAGS) & ALPHA_FLAG) != 0;
    WebPBitstreamFeatures features;
    return WebPGetFeatures(bytes.data(), bytes.size(), &features) == VP8_STATUS_OK &&
           features.has_alpha;
}

namespace {

// The first frame of an animation as libwebp's animation decoder composes it: the canvas
// transparent, the frame decoded into its rectangle, nothing blended. Decoded here into
// the output itself, without the decoder's two canvases, each as large as the output.
void decode_first_frame(std::span<const std::uint8_t> bytes, Image& image) {
    const WebPData data{bytes.data(), bytes.size()};
    const std::unique_ptr<WebPDemuxer, DemuxDeleter> demuxer(WebPDemux(&data));
    if (!demuxer ||
        WebPDemuxGetI(demuxer.get(), WEBP_FF_CANVAS_WIDTH) !=
            static_cast<std::uint32_t>(image.width) ||
        WebPDemuxGetI(demuxer.get(), WEBP_FF_CANVAS_HEIGHT) !=
            static_cast<std::uint32_t>(image.height))
        throw Error("Invalid WebP animation");
    WebPIterator frame;
    if (!WebPDemuxGetFrame(demuxer.get(), 1, &frame)) throw Error("Invalid WebP animation");
    const bool inside = frame.complete != 0 && frame.x_offset >= 0 && frame.y_offset >= 0 &&
                        frame.width > 0 && frame.height > 0 &&
                        frame.x_offset <= image.width - frame.width &&
                        frame.y_offset <= image.height - frame.height;
    const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
    const std::size_t first = static_cast<std::size_t>(frame.y_offset) * stride +
                              static_cast<std::size_t>(frame.x_offset) * 4;
    const std::span<const std::uint8_t> bitstream{frame.fragment.bytes, frame.fragment.size};
    WebPDemuxReleaseIterator(&frame);  // the bitstream stays: it lies in `bytes`
    const VP8StatusCode status = inside ? decode_into(bitstream, image.bgra.data() + first, stride,
                                                      image.bgra.size() - first)
                                        : VP8_STATUS_BITSTREAM_ERROR;
    if (status != VP8_STATUS_OK) throw Error("WebP animation has no complete first frame");
}

// The ICCP chunk of an extended file, when its header flags one.
std::vector<std::uint8_t> colour_profile_of(std::span<const std::uint8_t> bytes) {
    const WebPData data{bytes.data(), bytes.size()};
    const std::unique_ptr<WebPDemuxer, DemuxDeleter> demuxer(WebPDemux(&data));
    if (!demuxer || (WebPDemuxGetI(demuxer.get(), WEBP_FF_FORMAT_FLAGS) & ICCP_FLAG) == 0)
        return {};
    WebPChunkIterator chunk;
    if (!WebPDemuxGetChunk(demuxer.get(), "ICCP", 1, &chunk)) return {};
    std::vector<std::uint8_t> profile;
    if (chunk.chunk.size <= kMaxIccProfileBytes)
        profile.assign(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
    WebPDemuxReleaseChunkIterator(&chunk);
    return profile;
}

// The chunk `fourcc` when the header flags it, empty otherwise.
std::vector<std::uint8_t> chunk_of(WebPDemuxer* demuxer, const char* fourcc, std::uint32_t flag) {
    if ((WebPDemuxGetI(demuxer, WEBP_FF_FORMAT_FLAGS) & flag) == 0) return {};
    WebPChunkIterator chunk;
    if (!WebPDemuxGetChunk(demuxer, fourcc, 1, &chunk)) return {};
    std::vector<std::uint8_t> bytes(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
    WebPDemuxReleaseChunkIterator(&chunk);
    return bytes;
}

// The EXIF and XMP chunks of an extended file. Some writers put JPEG's "Exif\0\0" before
// the TIFF structure; it is dropped.
MetadataBlocks metadata_blocks_of(std::span<const std::uint8_t> bytes) {
    const WebPData data{bytes.data(), bytes.size()};
    const std::unique_ptr<WebPDemuxer, DemuxDeleter> demuxer(WebPDemux(&data));
    if (!demuxer) return {};
    MetadataBlocks blocks;
    blocks.exif = chunk_of(demuxer.get(), "EXIF", EXIF_FLAG);
    constexpr std::string_view kExifId{"Exif\0\0", 6};
    if (blocks.exif.size() >= kExifId.size() &&
        std::equal(kExifId.begin(), kExifId.end(), blocks.exif.begin()))
        blocks.exif.erase(blocks.exif.begin(), blocks.exif.begin() + kExifId.size());
    const std::vector<std::uint8_t> xmp = chunk_of(demuxer.get(), "XMP ", XMP_FLAG);
    blocks.xmp.assign(xmp.begin(), xmp.end());
    return blocks;
}

}  // namespace

WholeImageHeader webp_header(SourceFile& file) {
    std::vector<std::uint8_t> bytes = file.read_first(kFeatureBytes);
    WebPBitstreamFeatures features;
    VP8StatusCode status = WebPGetFeatures(bytes.data(), bytes.size(), &features);
    if (bytes.size() < file.size() && !settled_by_prefix(status, features)) {
        bytes = file.read_all();
        status = WebPGetFeatures(bytes.data(), bytes.size(), &features);
    }
    if (status != VP8_STATUS_OK) fail(status);
    require_decodable_size(features.width, features.height);

    const std::uint64_t pixels =
        static_cast<std::uint64_t>(features.width) * static_cast<std::uint64_t>(features.height);
    // The whole file, read in one go, and the decoded BGRA image. libwebp decodes a still
    // image or an animation's first frame through a few rows of its own (lossy) or one
    // ARGB word a pixel (lossless).
    const std::uint64_t need = file.size() + pixels * 4 + pixels * 4;
    const Orientation orientation = webp_orientation(read_at_file(file.get()), file.size());
    std::rewind(file.get());
    return {features.width,           features.height,        need,
            coded_lossless(features), !declares_alpha(bytes), orientation};
}

std::vector<std::uint8_t> read_webp_exif(const std::filesystem::path& path) {
    return metadata_blocks_of(read_file_bytes(path)).exif;
}

void drop_undeclared_alpha(std::span<std::uint8_t> bgra) {
    for (std::size_t i = 3; i < bgra.size(); i += 4) bgra[i] = 255;
}

Image decode_webp(std::span<const std::uint8_t> bytes) {
    WebPBitstreamFeatures features;
    const VP8StatusCode status = WebPGetFeatures(bytes.data(), bytes.size(), &features);
    if (status != VP8_STATUS_OK) fail(status);

    Image image = make_image(features.width, features.height);
    if (features.has_animation) {
        decode_first_frame(bytes, image);
    } else {
        decode_still(bytes, image);
    }
    const bool alpha = declares_alpha(bytes);
    if (!alpha) drop_undeclared_alpha(image.bgra);
    image.opaque = !alpha || every_alpha_opaque(image);
    image.metadata.icc_profile = colour_profile_of(bytes);
    image.metadata.orientation = webp_orientation(read_at_bytes(bytes), bytes.size());
    image.metadata.blocks = metadata_blocks_of(bytes);
    return image;
}

}  // namespace pixmerle
