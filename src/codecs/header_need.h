// Transitional: the header of a whole-image decoder read by the hand-written header probes
// of source_need.h, until each decoder's header stage gives its own.
#pragma once

#include <memory>

#include "codecs/codec.h"
#include "codecs/whole_image_decoder.h"

namespace pixmerle {

WholeImageHeader probed_whole_image_header(const SourceFile& file);

}  // namespace pixmerle
