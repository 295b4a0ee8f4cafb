// The memory one image of a batch needs, known before it is decoded: its source's decode
// (from its header: SourceDecoder::decode_need), the working raster at the target size,
// and the writer's buffers.
#pragma once

#include <cstdint>

#include "batch/run/image_pipeline.h"

namespace pixmerle {

// Bytes at the peak of drawing and writing `image` (prepared, its name free): the raster
// with either the decode (the source is freed once drawn) or the writer, whichever is
// larger; with both for a writer that writes as the raster is drawn
// (draw_while_writing.h); the writer's alpha need too when transparency is kept for a
// format that keeps it. For an animation: the raster, the reader's canvases and the
// animation writer's state, all at once.
std::uint64_t image_need(const PreparedImage& image);

}  // namespace pixmerle
