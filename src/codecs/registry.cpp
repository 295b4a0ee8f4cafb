#include "codecs/registry.h"

#include <algorithm>
#include <array>

#include "codecs/bmp/bmp_codec.h"
#include "codecs/gif/gif_codec.h"
#include "codecs/heif/heif_codec.h"
#include "codecs/jpeg/jpeg_codec.h"
#include "codecs/png/png_codec.h"
#include "codecs/tiff/tiff_codec.h"
#include "codecs/webp/webp_codec.h"

namespace pixmerle {
namespace {

// The one registration of every codec, in the file-type table's order of formats.
const std::array kCodecs = {
    &kJpegCodec, &kPngCodec,  &kBmpCodec,  &kGifCodec,
    &kWebpCodec, &kHeicCodec, &kAvifCodec, &kTiffCodec,
};

}  // namespace

const Codec& codec_for(ImageFormat format) {
    return **std::ranges::find(kCodecs, format, &Codec::format);
}

std::span<const Codec* const> all_codecs() { return kCodecs; }

const Codec* codec_recognising(std::span<const std::uint8_t> head) {
    const auto found =
        std::ranges::find_if(kCodecs, [&](const Codec* codec) { return codec->recognises(head); });
    return found == kCodecs.end() ? nullptr : *found;
}

}  // namespace pixmerle
