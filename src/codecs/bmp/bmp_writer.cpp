/*
 * Encodes a raster as an uncompressed 32-bit BMP, either streamed to a file in batches of rows or
 * built whole in memory. Both paths share bmp_headers, which lays out the 54 header bytes, and
 * file_row, which copies one raster row with its fourth byte forced to 255. Both emit rows from
 * the last raster row to the first, matching the positive height in the header. An empty raster
 * yields no bytes.
 */
#include "codecs/bmp/bmp_writer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/pixel_limits.h"
#include "codecs/byte_order.h"
#include "codecs/output_file.h"

namespace pixmerle {
namespace {

// A 14-byte file header plus a 40-byte info header; pixel data follows at once, so this is also
// the data offset the header records.
constexpr std::uint32_t kHeadersSize = 14 + 40;
constexpr std::size_t kBatchBytes = std::size_t{1} << 18;
// Keeps the 32-bit file-size field from wrapping: the largest allowed raster at 4 bytes a pixel,
// plus headers, still fits.
static_assert(kMaxPixels * 4 + kHeadersSize <= UINT32_MAX, "BMP sizes must fit 32 bits");

std::vector<std::uint8_t> bmp_headers(const Raster& raster) {
    const auto width = static_cast<std::uint32_t>(raster.width());
    const auto height = static_cast<std::uint32_t>(raster.height());
    // No row padding is needed, since a 32-bit row is always a multiple of 4 bytes; e.g. 3 x 2
    // pixels gives 24.
    const std::uint32_t image_size = 4 * width * height;
    std::vector<std::uint8_t> headers;
    headers.reserve(kHeadersSize);
    headers.push_back('B');
    headers.push_back('M');
    append_le32(headers, kHeadersSize + image_size);
    append_le32(headers, 0);  // two reserved 16-bit fields
    append_le32(headers, kHeadersSize);
    append_le32(headers, 40);
    append_le32(headers, width);
    append_le32(headers, height);  // positive: bottom-up rows
    append_le16(headers, 1);       // planes
    append_le16(headers, 32);      // bits per pixel
    append_le32(headers, 0);       // BI_RGB
    append_le32(headers, image_size);
    for (int field = 0; field < 4; ++field) append_le32(headers, 0);  // resolutions, colours
    return headers;
}

// Row `y` of the raster as the file stores it: the fourth byte 255.
void file_row(const Raster& raster, int y, std::uint8_t* target) {
    const std::uint8_t* source = raster.row(y);
    // Walks the stride in whole 4-byte pixels, keeping the first three bytes of each unchanged.
    for (std::size_t i = 0; i < raster.stride(); i += 4) {
        target[i] = source[i];
        target[i + 1] = source[i + 1];
        target[i + 2] = source[i + 2];
        target[i + 3] = 255;
    }
}

}  // namespace

WriteResult BMPSaveToFile(const Raster& raster, const std::filesystem::path& file_name,
                          const BmpCoding&, OutputMetadata*, const ImageWork& work) {
    OutputFile output(file_name, work);
    if (!raster.empty()) {
        output.write(bmp_headers(raster));
        // Rows go out in batches so narrow, tall rasters do not cost a write per row.
        const std::size_t stride = raster.stride();
        // At least one row per batch even when one row exceeds 256 KiB; e.g. a stride of 4000
        // gives 262144 / 4000 = 65 rows.
        const int rows_per_batch = static_cast<int>(std::max<std::size_t>(1, kBatchBytes / stride));
        std::vector<std::uint8_t> batch;
        batch.reserve(static_cast<std::size_t>(rows_per_batch) * stride);
        for (int y = raster.height() - 1; y >= 0; --y) {
            const std::size_t start = batch.size();
            batch.resize(start + stride);
            file_row(raster, y, batch.data() + start);
            // The reserve gives at least a batch of room, so a full buffer ends a batch; y == 0
            // flushes the last, possibly shorter, one.
            if (batch.size() == batch.capacity() || y == 0) {
                output.write(batch);
                // Passes the rows in this batch and the raster's height.
                work.encoded(static_cast<int>(batch.size() / stride), raster.height());
                batch.clear();
            }
        }
    }
    // Reached for an empty raster too, so that case publishes an empty file.
    return output.publish();
}

std::vector<std::uint8_t> bmp_bytes(const Raster& raster, const BmpCoding&, OutputMetadata*,
                                    const ImageWork&) {
    if (raster.empty()) return {};
    std::vector<std::uint8_t> bytes = bmp_headers(raster);
    // Sized once for headers and every row, so each file_row writes in place; the pointer advances
    // one stride as y counts down.
    bytes.resize(kHeadersSize + raster.stride() * static_cast<std::size_t>(raster.height()));
    std::uint8_t* rows = bytes.data() + kHeadersSize;
    for (int y = raster.height() - 1; y >= 0; --y, rows += raster.stride())
        file_row(raster, y, rows);
    return bytes;
}

}  // namespace pixmerle
