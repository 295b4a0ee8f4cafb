// The working raster: 32 bits per pixel, bytes B, G, R and a fourth byte, rows stored
// top-down with no padding (stride = 4 x width). The writers read it; the batch sizes and
// redraws it. Created white at 100 x 100; 0-sided rasters are valid and hold no pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pixmerle {

class Raster {
  public:
    static constexpr int kInitialSide = 100;
    static constexpr std::uint8_t kWhite = 255;

    Raster();  // 100 x 100, white

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    std::size_t stride() const { return static_cast<std::size_t>(width_) * 4; }

    std::uint8_t* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * stride(); }
    const std::uint8_t* row(int y) const {
        return pixels_.data() + static_cast<std::size_t>(y) * stride();
    }
    std::uint8_t* data() { return pixels_.data(); }
    const std::uint8_t* data() const { return pixels_.data(); }

    // New size; the top-left area both sizes share is kept, the rest becomes white.
    // Throws Error(kOutOfResources) for a negative side, more than kMaxPixels pixels, or
    // a failed allocation; the raster is unchanged then.
    void set_size(int width, int height);

    // Every byte to 255: white, fourth byte 255.
    void fill_white();

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace pixmerle
