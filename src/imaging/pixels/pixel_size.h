// A width and height in pixels.
#pragma once

namespace pixmerle {

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

}  // namespace pixmerle
