// AVIF image sequences (animations, ".avifs") read and written with libavif: libheif 1.15
// reads only still images, and refuses a file whose major brand is of sequences ("avis")
// even where the file holds a still image beside its tracks. libheif stays the reader of
// every file it reads; libavif takes the others of a sequence brand and the frames of the
// tracks, and writes kept animations with the AV1 encoder it was built with.
#pragma once

#include <cstdint>
#include <filesystem>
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

struct AvifSequenceCoding {
    int quality = 90;    // 1-100, as the still writer's
    bool alpha = false;  // the frames' straight alpha is kept
    int threads = 1;     // the encoder's
};

// Starts an AVIF sequence at `output` (4:2:0): each frame with its delay, and a still
// image of the first beside the tracks, as libavif writes them. libavif 0.11 writes no
// repetition count: viewers play a sequence for ever. Throws Error with the message the
// user is shown, from the writer's calls.
std::unique_ptr<AnimationWriter> start_avif_sequence(const std::filesystem::path& output,
                                                     const AvifSequenceCoding& coding);

}  // namespace pixmerle
