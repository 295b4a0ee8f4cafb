// Transitional: the memory need of a streaming decoder read by the hand-written header
// probes of source_need.h, until each decoder's header stage gives its own.
#pragma once

#include <memory>

#include "codecs/codec.h"
#include "codecs/whole_image_decoder.h"

namespace pixmerle {

std::unique_ptr<SourceDecoder> with_header_need(std::unique_ptr<SourceStream> stream,
                                                const std::filesystem::path& path);

// The whole-image header of `file` by the same probes.
WholeImageHeader probed_whole_image_header(const SourceFile& file);

}  // namespace pixmerle
