#include "batch/image_need.h"

#include <algorithm>
#include <limits>
#include <system_error>

#include "batch/target_size.h"
#include "imaging/error.h"
#include "imaging/source_need.h"

namespace pixmerle {
namespace {

// The largest writer buffer: the JPEG stream, held whole before it is written, stays
// within 3 bytes a pixel at quality 90; the GIF writer's index bytes take one.
constexpr std::uint64_t kWriterBytesPerPixel = 3;
constexpr std::uint64_t kRasterBytesPerPixel = 4;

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

std::uint64_t image_need(const std::filesystem::path& source, const ResizeRule& rule) {
    const std::optional<SourceHeader> header = probe_source_header(source);
    if (!header) {
        std::error_code ignored;
        const std::uintmax_t size = std::filesystem::file_size(source, ignored);
        return size == static_cast<std::uintmax_t>(-1) ? 0 : size;
    }
    // The decoded source is freed once it is drawn, before the writer starts.
    const std::uint64_t target = target_pixels(*header, rule);
    return target * kRasterBytesPerPixel +
           std::max(decode_need(*header), target * kWriterBytesPerPixel);
}

}  // namespace pixmerle
