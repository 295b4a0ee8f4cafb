// What the GIF readers share of giflib: a handle that closes itself, its errors as
// ordinary ones, reading from a stdio file, and the stored order of interlaced rows.
#pragma once

#include <gif_lib.h>

#include <memory>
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

// An InputFunc over the std::FILE* in gif->UserData; a short read is the end of the data.
int read_from_file(GifFileType* gif, GifByteType* out, int length);

// The canvas that shows the frame just read (gif->Image): the logical screen, grown to hold
// a frame that reaches past it, as viewers show it. Throws Error when a side exceeds
// kMaxGifSide or the canvas the decodable size.
PixelSize canvas_for_frame(const GifFileType* gif);

// Frame rows in the order the file stores them: four passes when interlaced.
std::vector<int> stored_row_order(int height, bool interlaced);

}  // namespace pixmerle
