/*
 * Fills a whole-image header from the hand-written source header probe; an unreadable header gives
 * a zero size with the whole file's byte count as the decode need.
 */
#include "codecs/header_need.h"

#include "codecs/source_need.h"

namespace pixmerle {

WholeImageHeader probed_whole_image_header(const SourceFile& file) {
    const auto header = probe_source_header(file.path());
    if (!header) return {0, 0, file.size()};
    return {static_cast<int>(header->width), static_cast<int>(header->height), decode_need(*header)};
}

}  // namespace pixmerle
