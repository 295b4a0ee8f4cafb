/*
 * Glue that the GIF readers share with giflib. read_input feeds giflib from memory or a stdio file
 * through the GifInput in gif->UserData, and it records a lone one-byte read so that
 * read_image_header can recover an LZW minimum code size above 8 after giflib refuses it. check
 * and throw_gif_error turn giflib's statuses into Error. read_sub_blocks, canvas_for_frame and
 * stored_row_order supply a frame's raw data, its canvas and its row order.
 */
#include "codecs/gif/gif_library.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/error.h"
#include "codecs/gif/gif_decoder.h"
#include "codecs/gif/lzw_decoder.h"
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
        // A missing screen descriptor means the data stopped inside the header, so it is reported
        // the same way as a failed read.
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

int read_input(GifFileType* gif, GifByteType* out, int length) {
    auto& input = *static_cast<GifInput*>(gif->UserData);
    const auto wanted = static_cast<std::size_t>(std::max(length, 0));
    std::size_t count = 0;
    if (input.file != nullptr) {
        count = std::fread(out, 1, wanted, input.file);
    } else {
        // Near the end, the read is clamped to the bytes left, and giflib treats that short count
        // as the end of the data.
        count = std::min(wanted, input.bytes.size() - input.offset);
        std::memcpy(out, input.bytes.data() + input.offset, count);
    }
    input.offset += count;
    // When giflib reads the code-size byte 12 on its own, this holds 12. Any read of another
    // length, or a short read, resets it to -1.
    input.last_single_byte = wanted == 1 && count == 1 ? out[0] : -1;
    return static_cast<int>(count);
}

int read_image_header(GifFileType* gif, const GifInput& input) {
    if (DGifGetImageHeader(gif) != GIF_ERROR) return 0;
    // giflib has read the whole image descriptor when it meets the code size it refuses.
    const int code_size = input.last_single_byte;
    // A -1 from a read of another length is at most 8, so that case rethrows giflib's own error.
    if (gif->Error != D_GIF_ERR_READ_FAILED || code_size <= 8) throw_gif_error(gif->Error);
    if (code_size > kMaxLzwCodeSize)
        throw Error("GIF image data is damaged: LZW code size " + std::to_string(code_size));
    return code_size;
}

std::vector<std::uint8_t> read_sub_blocks(std::FILE* file) {
    std::vector<std::uint8_t> blocks;
    for (;;) {
        const int length = std::fgetc(file);
        if (length == EOF) throw Error("GIF image data ends before its last pixel");
        const std::size_t at = blocks.size();
        allocation_failure_as_error(
            [&] { blocks.resize(at + 1 + static_cast<std::size_t>(length)); });
        // The length bytes are kept, so blocks of 3 bytes and then 0 give [3, a, b, c, 0].
        blocks[at] = static_cast<std::uint8_t>(length);
        if (length == 0) return blocks;
        if (std::fread(blocks.data() + at + 1, 1, static_cast<std::size_t>(length), file) !=
            static_cast<std::size_t>(length))
            throw Error("GIF image data ends before its last pixel");
    }
}

PixelSize canvas_for_frame(const GifFileType* gif) {
    const GifImageDesc& frame = gif->Image;
    // The sum is computed in 64 bits, so a frame at Left 65535 with Width 65535 cannot overflow. A
    // 100-wide screen with a frame at Left 90 and Width 20 gives 110.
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
    // For an interlaced height of 10, the order is 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    constexpr int kStart[] = {0, 4, 2, 1};
    constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = kStart[pass]; y < height; y += kStep[pass]) order.push_back(y);
    return order;
}

}  // namespace pixmerle
