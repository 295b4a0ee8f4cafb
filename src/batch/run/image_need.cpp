#include "batch/run/image_need.h"

#include <algorithm>
#include <limits>
#include <system_error>

#include "base/error.h"
#include "batch/rule/target_size.h"
#include "codecs/writer_choice.h"
#include "codecs/source_need.h"

namespace pixmerle {
namespace {

constexpr std::uint64_t kRasterBytesPerPixel = 4;
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

// What a writer holds beside the raster: bytes a target pixel and a fixed part, rounded
// up from the peaks measured on photos of 3 and 12 MP. The JPEG stream, held whole before
// it is written, stays within 3 bytes a pixel at quality 90, and so do the PNG, BMP,
// WebP and TIFF writers' buffers; the GIF writer's octree is a fixed 13 MB; libheif's
// planes and the x265 and AV1 encoders' frames take about 18 and 21 bytes a pixel.
struct WriterNeed {
    std::uint64_t per_pixel;
    std::uint64_t fixed;
};

WriterNeed writer_need(ImageFormat format) {
    switch (format) {
        case ImageFormat::Heic:
            return {20, 16 * kMiB};
        case ImageFormat::Avif:
            return {23, 16 * kMiB};
        case ImageFormat::Gif:
            return {3, 16 * kMiB};
        default:
            return {3, 0};
    }
}

// Target pixels, or 0 when the rule or the size will fail the image before the raster grows.
std::uint64_t target_pixels(const SourceHeader& header, const ResizeRule& rule) {
    constexpr std::int64_t kMaxSide = std::numeric_limits<int>::max();
    if (header.width <= 0 || header.height <= 0 || header.width > kMaxSide ||
        header.height > kMaxSide)
        return 0;
    try {
        const TargetSize target = compute_target_size(rule, static_cast<int>(header.width),
                                                      static_cast<int>(header.height));
        return static_cast<std::uint64_t>(target.width) * static_cast<std::uint64_t>(target.height);
    } catch (const Error&) {
        return 0;
    }
}

}  // namespace

std::uint64_t image_need(const std::filesystem::path& source, const ResizeRule& rule,
                         std::optional<ImageFormat> output_format) {
    const std::optional<SourceHeader> header = probe_source_header(source);
    if (!header) {
        std::error_code ignored;
        const std::uintmax_t size = std::filesystem::file_size(source, ignored);
        return size == static_cast<std::uintmax_t>(-1) ? 0 : size;
    }
    const std::uint64_t target = target_pixels(*header, rule);
    const std::uint64_t decode = decode_need(*header);
    // An extension no writer serves fails the image before it is decoded.
    const std::optional<ImageFormat> format = output_format_for(source, output_format);
    if (!format) return 0;
    const WriterNeed writer = writer_need(*format);
    const std::uint64_t writing = target * writer.per_pixel + writer.fixed;
    const std::uint64_t beside_raster =
        *format == ImageFormat::Png ? decode + writing : std::max(decode, writing);
    return target * kRasterBytesPerPixel + beside_raster;
}

}  // namespace pixmerle
