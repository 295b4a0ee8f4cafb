// The body every decoder fuzz target shares: arbitrary bytes must give a consistent
// image or an Error; anything else (a crash, another exception, a wrong size or a wrong
// opaque flag) stops the fuzzer. The image's orientation and profile are then applied to
// a small raster, so the EXIF and ICC readers see fuzzed segments as the decoders pass
// them on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/error.h"
#include "codecs/open_source.h"
#include "imaging/colour/viewing.h"
#include "imaging/pixels/decoder_image.h"

inline int fuzz_decoder(pixmerle::ImageFormat format, const std::uint8_t* data, std::size_t size) {
    try {
        const pixmerle::Image image =
            pixmerle::decode_as(format, std::span<const std::uint8_t>(data, size));
        const auto pixels =
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
        if (image.width < 1 || image.height < 1 || image.bgra.size() != pixels * 4 ||
            image.opaque != pixmerle::every_alpha_opaque(image))
            __builtin_trap();
        pixmerle::Raster raster;
        raster.set_size(8, 5);
        pixmerle::finish_for_viewing(image.metadata, raster);
    } catch (const pixmerle::Error&) {
    }
    return 0;
}
