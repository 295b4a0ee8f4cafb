#include "codecs/gif/gif_decoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "codecs/colour_table.h"
#include "codecs/gif/gif_library.h"
#include "imaging/pixels/image_buffer.h"

namespace pixmerle {
namespace {

struct MemoryReader {
    std::span<const std::uint8_t> bytes;
    std::size_t offset = 0;
};

// giflib treats a short read as the end of the data.
int read_from_memory(GifFileType* gif, GifByteType* out, int length) {
    auto& reader = *static_cast<MemoryReader*>(gif->UserData);
    const std::size_t count = std::min(static_cast<std::size_t>(std::max(length, 0)),
                                       reader.bytes.size() - reader.offset);
    std::memcpy(out, reader.bytes.data() + reader.offset, count);
    reader.offset += count;
    return static_cast<int>(count);
}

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
        if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
            GraphicsControlBlock control;
            if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                found.transparent = control.TransparentColor;
        }
        bool icc = code == APPLICATION_EXT_FUNC_CODE && block != nullptr &&
                   found.icc_profile.empty() && is_icc_application(block);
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

// A GIF read up to its first frame's pixels, every check before them made.
struct FirstFrame {
    GifHandle gif;
    BeforeFirstImage records;
    const ColorMapObject* map = nullptr;  // the frame's own colour table, or the global one
    int canvas_width = 0;  // the logical screen, enlarged when the frame reaches past it
    int canvas_height = 0;
};

// Opens the GIF that `read` gives from `source` and reads it up to the first frame's
// pixels: the header stage and the whole decode both start here, so they agree on the
// canvas and on every error up to it.
FirstFrame read_to_first_frame(void* source, InputFunc read) {
    int open_error = 0;
    FirstFrame first;
    first.gif.reset(DGifOpen(source, read, &open_error));
    GifFileType* gif = first.gif.get();
    if (gif == nullptr) throw_gif_error(open_error);

    first.records = read_records_before_first_image(gif);
    check(gif, DGifGetImageHeader(gif));
    const GifImageDesc& frame = gif->Image;
    first.map = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    if (first.map == nullptr) throw Error("GIF image has no colour table");

    const std::int64_t width =
        std::max<std::int64_t>(gif->SWidth, std::int64_t{frame.Left} + frame.Width);
    const std::int64_t height =
        std::max<std::int64_t>(gif->SHeight, std::int64_t{frame.Top} + frame.Height);
    if (width > kMaxGifSide || height > kMaxGifSide)
        throw Error("GIF image side exceeds 65535 pixels");
    require_decodable_size(width, height);
    first.canvas_width = static_cast<int>(width);
    first.canvas_height = static_cast<int>(height);
    return first;
}

}  // namespace

WholeImageHeader gif_header(SourceFile& file) {
    std::rewind(file.get());
    const FirstFrame first = read_to_first_frame(file.get(), read_from_file);
    std::rewind(file.get());
    const auto width = static_cast<std::uint64_t>(first.canvas_width);
    const std::uint64_t pixels = width * static_cast<std::uint64_t>(first.canvas_height);
    // The whole file, read in one go, and the decoded BGRA image; giflib hands the frame
    // over one row at a time.
    return {first.canvas_width, first.canvas_height, file.size() + pixels * 4 + width};
}

Image decode_gif(std::span<const std::uint8_t> bytes) {
    MemoryReader reader{bytes};
    FirstFrame first = read_to_first_frame(&reader, read_from_memory);
    GifFileType* gif = first.gif.get();
    const GifImageDesc& frame = gif->Image;
    Image image = make_image(first.canvas_width, first.canvas_height);

    const ColourTable palette = frame_palette(*first.map, first.records.transparent);
    std::vector<GifPixelType> line;
    allocation_failure_as_error([&] { line.resize(static_cast<std::size_t>(frame.Width)); });
    const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
    for (const int y : stored_row_order(frame.Height, frame.Interlace)) {
        check(gif, DGifGetLine(gif, line.data(), frame.Width));
        std::uint8_t* out = image.bgra.data() + static_cast<std::size_t>(frame.Top + y) * stride +
                            static_cast<std::size_t>(frame.Left) * 4;
        for (const GifPixelType index : line) {
            palette.write(out, index);
            out += 4;
        }
    }
    image.opaque = every_alpha_opaque(image);
    image.metadata.icc_profile = std::move(first.records.icc_profile);
    return image;
}

}  // namespace pixmerle
