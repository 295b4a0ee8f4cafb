// The WEBP codec record (codec.h).
#pragma once

#include "codecs/codec.h"

namespace pixmerle {

extern const Codec kWebpCodec;

}  // namespace pixmerle
