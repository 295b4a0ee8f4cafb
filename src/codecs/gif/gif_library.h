// What the GIF readers share of giflib: a handle that closes itself, its errors as
// ordinary ones, reading from memory or a stdio file, the frames whose codes giflib
// refuses, and the stored order of interlaced rows.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <vector>

#include "imaging/pixels/pixel_size.h"

namespace pixmerle {

struct GifCloser {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

// giflib's error `code` as Error, in what it means for the file (its own texts speak of
// reading a file that failed, where the file ends early); kOutOfResources for its
// allocation failure.
[[noreturn]] void throw_gif_error(int code);

// Throws the handle's error when `status` is GIF_ERROR.
void check(GifFileType* gif, int status);

// What giflib reads from: bytes in memory or, when `file` is set, a stdio file. The last
// single byte read is kept: giflib refuses an LZW minimum code size above 8 right after
// reading it.
struct GifInput {
    std::span<const std::uint8_t> bytes;  // unless `file` is set
    std::FILE* file = nullptr;
    std::size_t offset = 0;     // of `bytes`, the next byte to read
    int last_single_byte = -1;  // -1 when the last read was of another length, or short
};

// giflib's InputFunc over the GifInput in gif->UserData; a short read is the end of the data.
int read_input(GifFileType* gif, GifByteType* out, int length);

// Reads the next frame's image descriptor and colour table (DGifGetImageHeader). Returns 0
// when giflib decodes the frame, or the frame's LZW minimum code size where it is above 8,
// which giflib refuses: the frame's sub-blocks then start where `input` has got to, for
// LzwDecoder. Throws giflib's errors, and Error for a code size above kMaxLzwCodeSize.
int read_image_header(GifFileType* gif, const GifInput& input);

// The sub-blocks at the position of `file`, each led by its length, up to and with the
// empty one that ends them: a frame's data as LzwDecoder reads it. Throws Error when the
// file ends first.
std::vector<std::uint8_t> read_sub_blocks(std::FILE* file);

// The canvas that shows the frame just read (gif->Image): the logical screen, grown to hold
// a frame that reaches past it, as viewers show it. Throws Error when a side exceeds
// kMaxGifSide or the canvas the decodable size.
PixelSize canvas_for_frame(const GifFileType* gif);

// Frame rows in the order the file stores them: four passes when interlaced.
std::vector<int> stored_row_order(int height, bool interlaced);

}  // namespace pixmerle
