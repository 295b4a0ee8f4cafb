// JPEG output through libjpeg: baseline YCbCr with 4:2:0 sampling, quality 90 (IJG
// scaling of the standard tables), the floating-point DCT, standard Huffman tables, a
// JFIF 1.01 header (aspect ratio 1:1) and no other marker. The stream is built in memory
// whole and then written.
#pragma once

#include <filesystem>

#include "codecs/write_result.h"
#include "imaging/pixels/image_work.h"
#include "imaging/pixels/raster.h"

namespace pixmerle {

// Writes `raster` to `file_name`. A raster without pixels: an empty file. Never replaces
// an existing file (AlreadyExists) and never leaves a partial one. libjpeg's own failures
// are ordinary errors "JPEG error #<message number>".
// `work` is told the rows encoded and looked at between them (image_work.h).
WriteResult JPGSaveToFile(const Raster& raster, const std::filesystem::path& file_name,
                          const ImageWork& work = ImageWork::unwatched());

}  // namespace pixmerle
