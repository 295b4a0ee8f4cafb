// What the GIF readers share of giflib: a handle that closes itself, its errors as
// ordinary ones, reading from a stdio file, and the stored order of interlaced rows.
#pragma once

#include <gif_lib.h>

#include <memory>
#include <vector>

namespace pixmerle {

struct GifCloser {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

// giflib's error `code` as Error, in what it means for the file.
[[noreturn]] void throw_gif_error(int code);

// Throws the handle's error when `status` is GIF_ERROR.
void check(GifFileType* gif, int status);

// An InputFunc over the std::FILE* in gif->UserData; a short read is the end of the data.
int read_from_file(GifFileType* gif, GifByteType* out, int length);

// Frame rows in the order the file stores them: four passes when interlaced.
std::vector<int> stored_row_order(int height, bool interlaced);

}  // namespace pixmerle
