// A source file being decoded for one redraw. Its header has been read, so the size the
// file stores is known before any pixel is decoded; start() then begins the rows, which the
// redraw reads one at a time (row_source.h). Decoders that can hand over rows as they
// decode them do so; the others decode the whole image at start().
#pragma once

#include "imaging/pixels/image_metadata.h"
#include "imaging/pixels/row_source.h"

namespace pixmerle {

class SourceStream : public RowSource {
  public:
    // The size the file stores.
    virtual int width() const = 0;
    virtual int height() const = 0;

    // How the pixels are meant to be shown: the orientation from the header; the colour
    // profile from the header, or, for a decoder that decodes the whole image at start(),
    // once start() has run (the reference stays valid and is filled in then).
    virtual const ImageMetadata& metadata() const = 0;

    // Begins decoding for a redraw to target_width x target_height. With
    // `allow_reduced_scale`, a decoder that can decode at a reduced scale within the
    // quality bound does so (JPEG: jpeg_scale.h); layout() then gives the size of the rows
    // delivered. Called once, before the first row; layout() is valid only after it.
    virtual void start(int target_width, int target_height, bool allow_reduced_scale) = 0;
};

}  // namespace pixmerle
