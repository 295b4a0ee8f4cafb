// The source decoder of a format whose library decodes a whole image at once: its header
// is read when it is opened, the whole file is read and decoded at start(), and the
// decoded rows are handed to the redraw in place.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "codecs/codec.h"
#include "codecs/source_file.h"

namespace pixmerle {

// What a format's header stage learnt of the file.
struct WholeImageHeader {
    int width = 0;  // the stored size, as the decode will give it
    int height = 0;
    std::uint64_t decode_need = 0;  // SourceDecoder::decode_need
    bool lossless_coding = false;   // SourceDecoder::lossless_coding
    bool declares_opaque = false;   // SourceDecoder::declares_opaque
    // The stored orientation, for a format whose header gives one: the decoder's metadata
    // has it before start(), as the batch's size rule needs.
    Orientation orientation = Orientation::Upright;
};

using WholeImageDecode = Image (*)(std::span<const std::uint8_t> bytes);

// A decoder over `file` (its header already read into `header`) that decodes with `decode`
// at start(). Its metadata's orientation is the header's until then, its colour profile is
// known once start() has run. start() throws decode's
// errors, and the file's read errors.
std::unique_ptr<SourceDecoder> whole_image_decoder(SourceFile file, const WholeImageHeader& header,
                                                   WholeImageDecode decode);

}  // namespace pixmerle
