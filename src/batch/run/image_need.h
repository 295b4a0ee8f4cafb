// The memory one image of a batch needs, known before it is decoded: its source's decode
// (from the header, per format: imaging/source_need.h), the working raster at the target
// size, and the writer's buffers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "base/file_types.h"
#include "batch/rule/resize_rule.h"

namespace pixmerle {

// Bytes at the peak of resizing `source` by `rule` and writing it in `output_format`
// (the source's own format when nullopt): the raster with either the decode (the source
// is freed once drawn) or the writer, whichever is larger; with both for PNG, whose
// writer may start while the source is still drawn (draw_while_writing.h). A source
// whose header cannot be read counts its file size only: decoding it fails before any
// pixel is allocated.
std::uint64_t image_need(const std::filesystem::path& source, const ResizeRule& rule,
                         std::optional<ImageFormat> output_format = std::nullopt);

}  // namespace pixmerle
