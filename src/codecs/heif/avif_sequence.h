// AVIF image sequences (animations, ".avifs") read with libavif: libheif 1.15 reads only
// still images, and refuses a file whose major brand is of sequences ("avis") even where
// the file holds a still image beside its tracks. libheif stays the reader of every file
// it reads; libavif takes the others of a sequence brand and the frames of the tracks.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "codecs/animation.h"
#include "codecs/codec.h"
#include "codecs/source_file.h"
#include "imaging/pixels/image.h"

namespace pixmerle {

// AVIF's still decode: decode_heif (heif_decoder.h), and for a file of an image-sequence
// brand that libheif does not read, the image libavif shows first (the still image where
// the major brand is "avif", the tracks' first frame otherwise). Throws decode_heif's
// Error for a file of no sequence brand, libavif's (in our words) for the others.
Image decode_avif(std::span<const std::uint8_t> bytes);

// decode_avif's header stage, as heif_header is decode_heif's: libavif's only where
// libheif reads nothing.
std::unique_ptr<SourceDecoder> open_avif(SourceFile file);

// An AVIF's frames: those of its tracks where it has an image-sequence brand and libavif
// reads them, each with its duration, played for ever (libavif 0.11 does not read a
// repetition count); any other AVIF is its one still image, decode_avif's. Throws Error
// (reason) for tracks that libavif cannot parse in a file that has no still image.
std::unique_ptr<AnimationReader> open_avif_animation(SourceFile file);

}  // namespace pixmerle
