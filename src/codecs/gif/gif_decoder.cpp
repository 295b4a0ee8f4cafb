#include "codecs/gif/gif_decoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "codecs/colour_table.h"
#include "codecs/gif/gif_library.h"
#include "codecs/gif/lzw_decoder.h"
#include "imaging/pixels/decoder_image.h"

namespace pixmerle {
namespace {

// What the records before the first image descriptor say about it: the transparent
// index of the graphic control extension, and an ICC profile in an "ICCRGBG1012"
// application extension (ImageMagick writes one; a profile beyond the size bound is
// dropped).
struct BeforeFirstImage {
    int transparent = NO_TRANSPARENT_COLOR;
    std::vector<std::uint8_t> icc_profile;
};

bool is_icc_application(const GifByteType* block) {
    static constexpr char kIdentifier[] = "ICCRGBG1012";
    return block[0] == sizeof kIdentifier - 1 &&
           std::equal(kIdentifier, kIdentifier + sizeof kIdentifier - 1, block + 1);
}

BeforeFirstImage read_records_before_first_image(GifFileType* gif) {
    BeforeFirstImage found;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        check(gif, DGifGetRecordType(gif, &record));
        if (record == IMAGE_DESC_RECORD_TYPE) return found;
        if (record == TERMINATE_RECORD_TYPE) throw Error("GIF data holds no image");
        if (record != EXTENSION_RECORD_TYPE) continue;
        int code = 0;
        GifByteType* block = nullptr;
        check(gif, DGifGetExtension(gif, &code, &block));
        // No sub-block at all (a legal, empty comment): the extension is over.
        if (block == nullptr) continue;
        if (code == GRAPHICS_EXT_FUNC_CODE) {
            GraphicsControlBlock control;
            if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                found.transparent = control.TransparentColor;
        }
        bool icc = code == APPLICATION_EXT_FUNC_CODE && found.icc_profile.empty() &&
                   is_icc_application(block);
        std::vector<std::uint8_t> profile;
        for (check(gif, DGifGetExtensionNext(gif, &block)); block != nullptr;
             check(gif, DGifGetExtensionNext(gif, &block))) {
            icc = icc && profile.size() + block[0] <= kMaxIccProfileBytes;
            if (icc) profile.insert(profile.end(), block + 1, block + 1 + block[0]);
        }
        if (icc) found.icc_profile = std::move(profile);
    }
}

ColourTable frame_palette(const ColorMapObject& map, int transparent) {
    ColourTable palette;
    const int count = std::min(map.ColorCount, 256);
    for (int i = 0; i < count; ++i) {
        const GifColorType& c = map.Colors[i];
        palette.colours[static_cast<std::size_t>(i)] = Bgra{c.Blue, c.Green, c.Red, 255};
    }
    if (transparent >= 0 && transparent < 256)
        palette.colours[static_cast<std::size_t>(transparent)] = Bgra{0, 0, 0, 0};
    return palette;
}

// One row of palette indices as BGRA. Indices past the table's 256 (from codes wider
// than 8 bits) are undefined, as those past the table's end: opaque black.
template <typename Index>
void paint(const ColourTable& palette, const std::vector<Index>& line, std::uint8_t* out) {
    for (const Index index : line) {
        if constexpr (sizeof(Index) > 1) {
            if (index > 255) {
                ColourTable{}.write(out, 0);
                out += 4;
                continue;
            }
        }
        palette.write(out, static_cast<std::uint8_t>(index));
        out += 4;
    }
}

// A GIF read up to its first frame's pixels, every check before them made.
struct FirstFrame {
    GifHandle gif;
    BeforeFirstImage records;
    const ColorMapObject* map = nullptr;  // the frame's own colour table, or the global one
    int canvas_width = 0;  // the logical screen, enlarged when the frame reaches past it
    int canvas_height = 0;
    // The frame's LZW minimum code size where it is above 8, which giflib refuses: its
    // data, from the reader's offset on, is then decoded by LzwDecoder. 0 otherwise.
    int own_lzw_code_size = 0;
};

// Opens the GIF that `reader` reads and reads it up to the first frame's pixels: the
// header stage and the whole decode both start here, so they agree on the canvas and on
// every error up to it.
FirstFrame read_to_first_frame(GifInput& reader) {
    int open_error = 0;
    FirstFrame first;
    first.gif.reset(DGifOpen(&reader, read_input, &open_error));
    GifFileType* gif = first.gif.get();
    if (gif == nullptr) throw_gif_error(open_error);

    first.records = read_records_before_first_image(gif);
    first.own_lzw_code_size = read_image_header(gif, reader);
    const GifImageDesc& frame = gif->Image;
    first.map = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    if (first.map == nullptr) throw Error("GIF image has no colour table");

    const PixelSize canvas = canvas_for_frame(gif);
    first.canvas_width = canvas.width;
    first.canvas_height = canvas.height;
    return first;
}

}  // namespace

WholeImageHeader gif_header(SourceFile& file) {
    std::rewind(file.get());
    GifInput reader{{}, file.get()};
    const FirstFrame first = read_to_first_frame(reader);
    std::rewind(file.get());
    const auto width = static_cast<std::uint64_t>(first.canvas_width);
    const std::uint64_t pixels = width * static_cast<std::uint64_t>(first.canvas_height);
    // The whole file, read in one go, and the decoded BGRA image; giflib hands the frame
    // over one row at a time.
    return {first.canvas_width, first.canvas_height, file.size() + pixels * 4 + width};
}

Image decode_gif(std::span<const std::uint8_t> bytes) {
    GifInput reader{bytes};
    FirstFrame first = read_to_first_frame(reader);
    GifFileType* gif = first.gif.get();
    const GifImageDesc& frame = gif->Image;
    Image image = make_image(first.canvas_width, first.canvas_height);

    const ColourTable palette = frame_palette(*first.map, first.records.transparent);
    const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
    // Each row as the file stores it, read into `line` by `read_line` and painted.
    const auto paint_rows = [&](auto& line, auto read_line) {
        allocation_failure_as_error([&] { line.resize(static_cast<std::size_t>(frame.Width)); });
        for (const int y : stored_row_order(frame.Height, frame.Interlace)) {
            read_line(line);
            paint(palette, line,
                  image.bgra.data() + static_cast<std::size_t>(frame.Top + y) * stride +
                      static_cast<std::size_t>(frame.Left) * 4);
        }
    };
    if (first.own_lzw_code_size != 0) {
        LzwDecoder lzw(bytes.subspan(reader.offset), first.own_lzw_code_size);
        std::vector<std::uint16_t> line;
        paint_rows(line, [&](std::vector<std::uint16_t>& out) { lzw.read(out); });
    } else {
        std::vector<GifPixelType> line;
        paint_rows(line, [&](std::vector<GifPixelType>& out) {
            check(gif, DGifGetLine(gif, out.data(), frame.Width));
        });
    }
    image.opaque = every_alpha_opaque(image);
    image.metadata.icc_profile = std::move(first.records.icc_profile);
    return image;
}

}  // namespace pixmerle
