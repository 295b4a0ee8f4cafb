#include "codecs/gif/gif_writer.h"

#include <cstdint>
#include <string>
#include <vector>

#include "base/error.h"
#include "codecs/byte_order.h"
#include "codecs/gif/floyd_steinberg.h"
#include "codecs/gif/lzw_encoder.h"
#include "codecs/gif/octree_palette.h"
#include "codecs/output_file.h"
#include "codecs/writer_texts.h"

namespace pixmerle {
namespace {

constexpr int kMaxSide = 65535;
constexpr std::uint8_t kScreenPacked = 0x77;  // no global table, 8-bit colour resolution
constexpr std::uint8_t kImagePacked = 0x87;   // local table of 256 entries, not interlaced
constexpr std::uint8_t kImageSeparator = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;

void append_screen(std::vector<std::uint8_t>& out, int width, int height) {
    out.insert(out.end(), {'G', 'I', 'F', '8', '7', 'a'});
    append_le16(out, static_cast<std::uint32_t>(width));
    append_le16(out, static_cast<std::uint32_t>(height));
    out.insert(out.end(), {kScreenPacked, 0, 0});  // background index, aspect ratio
}

void append_image(std::vector<std::uint8_t>& out, const Raster& raster) {
    out.push_back(kImageSeparator);
    append_le16(out, 0);
    append_le16(out, 0);
    append_le16(out, static_cast<std::uint32_t>(raster.width()));
    append_le16(out, static_cast<std::uint32_t>(raster.height()));
    out.push_back(kImagePacked);

    const LeafPalette palette = octree_palette(raster);
    for (const Rgb& colour : palette.colours) out.insert(out.end(), {colour.r, colour.g, colour.b});

    FloydSteinbergDither dither(palette, raster.width());
    LzwEncoder lzw(out);
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(raster.width()));
    for (int y = 0; y < raster.height(); ++y) {
        dither.map_row(raster.row(y), indices.data());
        lzw.add(indices);
    }
    lzw.finish();
}

}  // namespace

WriteResult GIFSaveToFile(const Raster& raster, const std::filesystem::path& file_name) {
    // Checked before the file is created.
    if (!raster.empty() && (raster.width() > kMaxSide || raster.height() > kMaxSide))
        throw Error(std::string(writer_texts::kGifTooLarge));
    OutputFile output(file_name);
    output.write(gif_bytes(raster));
    return output.publish();
}

std::vector<std::uint8_t> gif_bytes(const Raster& raster) {
    // Without pixels there is nothing to describe, however long the other side.
    if (!raster.empty() && (raster.width() > kMaxSide || raster.height() > kMaxSide))
        throw Error(std::string(writer_texts::kGifTooLarge));
    std::vector<std::uint8_t> bytes;
    if (raster.empty()) {
        append_screen(bytes, 0, 0);
    } else {
        // Room for typical photos: half a byte per pixel.
        bytes.reserve(static_cast<std::size_t>(raster.width()) *
                          static_cast<std::size_t>(raster.height()) / 2 +
                      1024);
        append_screen(bytes, raster.width(), raster.height());
        append_image(bytes, raster);
    }
    bytes.push_back(kTrailer);
    return bytes;
}

}  // namespace pixmerle
