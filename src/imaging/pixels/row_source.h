// A source image as the redraw reads it: one row at a time, each row once, in the order
// its file stores them, so that a decoder can hand over rows as it decodes them and no
// whole decoded source has to exist.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/pixels/image.h"

namespace pixmerle {

struct RowLayout {
    int width = 0;
    int height = 0;
    bool opaque = true;      // every alpha is 255; when false, some may be less
    bool bottom_up = false;  // the bottom row comes first
};

class RowSource {
  public:
    virtual ~RowSource() = default;

    virtual RowLayout layout() const = 0;

    // The next row, as 8-bit B, G, R, A with straight alpha: either `scratch` (room for
    // layout().width pixels) filled in, or a row of the source's own that stays valid
    // while the source lives. Throws Error when the data turns out to be damaged.
    virtual const std::uint8_t* next_row(std::uint8_t* scratch) = 0;
};

// The rows of a decoded image, top down, read in place.
class ImageRows final : public RowSource {
  public:
    explicit ImageRows(const Image& image) : image_(image) {}

    RowLayout layout() const override { return {image_.width, image_.height, image_.opaque}; }

    const std::uint8_t* next_row(std::uint8_t*) override {
        return image_.bgra.data() + static_cast<std::size_t>(next_++) * image_.width * 4;
    }

  private:
    const Image& image_;
    int next_ = 0;
};

}  // namespace pixmerle
