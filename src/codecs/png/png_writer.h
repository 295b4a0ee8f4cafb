// PNG output: 8-bit truecolour without alpha (R, G, B from the raster's B, G, R; the
// fourth byte dropped) or, when asked, with it (colour type 6, the fourth byte as straight
// alpha), no interlacing, the Sub filter on every row, one zlib stream at level 9 or the
// level asked (window 15, memory level 8, default strategy) cut into IDAT chunks of exactly
// 65535 bytes plus a non-empty remainder, and only the IHDR, IDAT and IEND chunks. Large
// images are compressed in chunks on up to writer_threads() threads (parallel_deflate.h);
// one whose filtered rows fit in a chunk gets the bytes of a single zlib call.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "codecs/final_rows.h"
#include "codecs/metadata/output_metadata.h"
#include "codecs/write_result.h"
#include "imaging/pixels/image_work.h"
#include "imaging/pixels/raster.h"

namespace pixmerle {

struct PngCoding {
    int level = 9;       // zlib's 0..9
    bool alpha = false;  // the fourth byte is straight alpha, written as colour type 6
};

// Writes `raster` to `file_name`. Never replaces an existing file (AlreadyExists) and
// never leaves a partial one. A raster without pixels is an ordinary error, raised before
// any file is created. With `metadata`, its chunks (png_metadata.h) go between IHDR and
// the image data, which stays as it is. `work` is told the rows filtered and looked at
// between them (image_work.h).
WriteResult PNGSaveToFile(const Raster& raster, const std::filesystem::path& file_name,
                          const PngCoding& coding = {}, OutputMetadata* metadata = nullptr,
                          const ImageWork& work = ImageWork::unwatched());

// The same for a raster still being drawn on another thread, already at its final size:
// each row is read once `final_rows` has it, so compression starts on the top rows while
// the rest are drawn. Throws DrawingAbandoned, leaving no file, if the drawing stops.
WriteResult PNGSaveToFile(const Raster& raster, const std::filesystem::path& file_name,
                          const FinalRows& final_rows, const PngCoding& coding = {},
                          OutputMetadata* metadata = nullptr,
                          const ImageWork& work = ImageWork::unwatched());

// The same file's bytes, held in memory. Throws as PNGSaveToFile does.
std::vector<std::uint8_t> png_bytes(const Raster& raster, const PngCoding& coding,
                                    OutputMetadata* metadata = nullptr,
                                    const ImageWork& work = ImageWork::unwatched());

}  // namespace pixmerle
