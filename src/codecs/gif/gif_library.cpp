#include "codecs/gif/gif_library.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "base/error.h"
#include "codecs/gif/gif_decoder.h"
#include "imaging/pixels/decoder_image.h"

namespace pixmerle {

// giflib's errors in what they mean for the file (its own texts speak of reading a
// file that failed, where the file ends early).
void throw_gif_error(int code) {
    switch (code) {
        case D_GIF_ERR_NOT_ENOUGH_MEM:
            throw Error(kOutOfResources);
        case D_GIF_ERR_NOT_GIF_FILE:
            throw Error("Not a GIF file");
        case D_GIF_ERR_READ_FAILED:
        case D_GIF_ERR_NO_SCRN_DSCR:
            throw Error("GIF file is truncated");
        case D_GIF_ERR_EOF_TOO_SOON:
            throw Error("GIF image data ends before its last pixel");
        case D_GIF_ERR_WRONG_RECORD:
            throw Error("GIF data is damaged: a block of unknown type");
        default:
            throw Error("GIF image data is damaged");
    }
}

void check(GifFileType* gif, int status) {
    if (status == GIF_ERROR) throw_gif_error(gif->Error);
}

int read_from_file(GifFileType* gif, GifByteType* out, int length) {
    return static_cast<int>(std::fread(out, 1, static_cast<std::size_t>(std::max(length, 0)),
                                       static_cast<std::FILE*>(gif->UserData)));
}

PixelSize canvas_for_frame(const GifFileType* gif) {
    const GifImageDesc& frame = gif->Image;
    const std::int64_t width =
        std::max<std::int64_t>(gif->SWidth, std::int64_t{frame.Left} + frame.Width);
    const std::int64_t height =
        std::max<std::int64_t>(gif->SHeight, std::int64_t{frame.Top} + frame.Height);
    if (width > kMaxGifSide || height > kMaxGifSide)
        throw Error("GIF image side exceeds 65535 pixels");
    require_decodable_size(width, height);
    return {static_cast<int>(width), static_cast<int>(height)};
}

std::vector<int> stored_row_order(int height, bool interlaced) {
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y) order.push_back(y);
        return order;
    }
    constexpr int kStart[] = {0, 4, 2, 1};
    constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = kStart[pass]; y < height; y += kStep[pass]) order.push_back(y);
    return order;
}

}  // namespace pixmerle
