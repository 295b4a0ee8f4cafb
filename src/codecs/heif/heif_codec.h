// The HEIC and AVIF codec records (codec.h): one HEIF container, two codings.
#pragma once

#include "codecs/codec.h"

namespace pixmerle {

extern const Codec kHeicCodec;
extern const Codec kAvifCodec;

}  // namespace pixmerle
