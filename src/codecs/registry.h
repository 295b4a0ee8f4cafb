// The one list of codecs: every format of the file-type table (base/file_types.h) has
// exactly one.
#pragma once

#include <cstdint>
#include <span>

#include "base/file_types.h"
#include "codecs/codec.h"

namespace pixmerle {

const Codec& codec_for(ImageFormat format);

// Every codec, in the order of the formats' first rows in the file-type table.
std::span<const Codec* const> all_codecs();

// The codec whose files start like `head` (codec.h: kHeadBytes), or null.
const Codec* codec_recognising(std::span<const std::uint8_t> head);

}  // namespace pixmerle
