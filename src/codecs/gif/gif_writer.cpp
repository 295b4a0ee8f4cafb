/*
 * Serialises a raster as a GIF byte stream: the logical screen descriptor, an optional graphic
 * control extension for transparency, one full-frame image with a 256-entry local colour table,
 * and the trailer. gif_bytes builds the whole stream in memory, and GIFSaveToFile only adds the
 * file around it; both reject a side over 65535 first. For the image, octree_palette picks the
 * colours, NearestColour and FloydSteinbergDither map each row to indices, and LzwEncoder appends
 * the compressed rows to the same output vector.
 */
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

// GIF stores each side in a 16-bit little-endian field, so 65535 is the largest side it can hold.
constexpr int kMaxSide = 65535;
constexpr std::uint8_t kScreenPacked = 0x77;  // no global table, 8-bit colour resolution
constexpr std::uint8_t kImagePacked = 0x87;   // local table of 256 entries, not interlaced
constexpr std::uint8_t kImageSeparator = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;

void append_screen(std::vector<std::uint8_t>& out, int width, int height, bool extended = false) {
    // The version is GIF89a only when the transparency extension follows; otherwise it is GIF87a,
    // which carries no extensions.
    out.insert(out.end(),
               {'G', 'I', 'F', '8', static_cast<std::uint8_t>(extended ? '9' : '7'), 'a'});
    append_le16(out, static_cast<std::uint32_t>(width));
    append_le16(out, static_cast<std::uint32_t>(height));
    out.insert(out.end(), {kScreenPacked, 0, 0});  // background index, aspect ratio
}

// A graphic control extension that makes kTransparentIndex transparent (GIF89a).
void append_transparency(std::vector<std::uint8_t>& out) {
    // The flags byte 0x01 sets only the transparency bit, the delay is zero, and the trailing 0
    // ends the extension's sub-blocks.
    out.insert(out.end(), {0x21, 0xF9, 4, 0x01, 0, 0, kTransparentIndex, 0});
}

// Stops at the first hidden pixel, so only a raster that is fully shown is read to the end.
bool has_hidden_pixels(const Raster& raster) {
    for (int y = 0; y < raster.height(); ++y) {
        const std::uint8_t* row = raster.row(y);
        for (int x = 0; x < raster.width(); ++x)
            if (!is_shown_in_gif(row[4 * x + 3])) return true;
    }
    return false;
}

void append_image(std::vector<std::uint8_t>& out, const Raster& raster, bool transparency,
                  const ImageWork& work) {
    // The image sits at the screen origin and is exactly as large as the screen, so it covers the
    // screen.
    out.push_back(kImageSeparator);
    append_le16(out, 0);
    append_le16(out, 0);
    append_le16(out, static_cast<std::uint32_t>(raster.width()));
    append_le16(out, static_cast<std::uint32_t>(raster.height()));
    out.push_back(kImagePacked);

    // All 256 colours are written whatever `used` is, because kImagePacked announces 256 entries;
    // with transparency, entry 255 is kept out of the leaves.
    const LeafPalette palette = octree_palette(raster, transparency);
    for (const Rgb& colour : palette.colours) out.insert(out.end(), {colour.r, colour.g, colour.b});

    NearestColour nearest(palette);
    FloydSteinbergDither dither(palette, nearest, raster.width());
    // Its constructor writes the minimum code size byte and a clear code into `out`, so it must
    // come after the colour table.
    LzwEncoder lzw(out);
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(raster.width()));
    for (int y = 0; y < raster.height(); ++y) {
        if (transparency)
            dither.map_row_with_transparency(raster.row(y), indices.data(), kTransparentIndex);
        else
            dither.map_row(raster.row(y), indices.data());
        // Each row is compressed as soon as it is mapped, and `work` is told after every row.
        lzw.add(indices);
        work.encoded(1, raster.height());
    }
    // Flushes the pending string, the end-of-information code and the empty closing sub-block;
    // without it the image data has no end.
    lzw.finish();
}

}  // namespace

WriteResult GIFSaveToFile(const Raster& raster, const std::filesystem::path& file_name,
                          const GifCoding& coding, OutputMetadata*, const ImageWork& work) {
    // Checked before the file is created.
    if (!raster.empty() && (raster.width() > kMaxSide || raster.height() > kMaxSide))
        throw Error(std::string(writer_texts::kGifTooLarge));
    OutputFile output(file_name, work);
    // The bytes are complete before the write, so an encoding error is thrown before any byte
    // reaches `output`.
    output.write(gif_bytes(raster, coding, nullptr, work));
    return output.publish();
}

std::vector<std::uint8_t> gif_bytes(const Raster& raster, const GifCoding& coding, OutputMetadata*,
                                    const ImageWork& work) {
    // Without pixels there is nothing to describe, however long the other side.
    if (!raster.empty() && (raster.width() > kMaxSide || raster.height() > kMaxSide))
        throw Error(std::string(writer_texts::kGifTooLarge));
    std::vector<std::uint8_t> bytes;
    // An empty raster gives a 0 x 0 screen and no image: 6 signature bytes, 7 descriptor bytes and
    // the trailer, 14 in all.
    if (raster.empty()) {
        append_screen(bytes, 0, 0);
    } else {
        // Room for typical photos: half a byte per pixel.
        bytes.reserve(static_cast<std::size_t>(raster.width()) *
                          static_cast<std::size_t>(raster.height()) / 2 +
                      1024);
        // Transparency is used only when alpha is asked for and at least one pixel is hidden; a
        // fully shown raster stays GIF87a and can use all 256 entries.
        const bool transparency = coding.alpha && has_hidden_pixels(raster);
        append_screen(bytes, raster.width(), raster.height(), transparency);
        if (transparency) append_transparency(bytes);
        append_image(bytes, raster, transparency, work);
    }
    bytes.push_back(kTrailer);
    return bytes;
}

}  // namespace pixmerle
