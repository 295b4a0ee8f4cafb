// CIE L*a*b* pixels (D50, as TIFF stores them) into sRGB, with Little CMS: relative
// colorimetric, as for the embedded profiles (srgb_conversion.h), through Little CMS's
// 8-bit pipeline as other programs convert 8-bit Lab.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/colour/lcms_transform.h"

namespace pixmerle {

class LabConversion {
  public:
    // Throws Error(kOutOfResources) when Little CMS cannot build the transform.
    LabConversion();

    // `count` pixels of three bytes, L (0 to 255 for 0 to 100), a and b (offset by 128),
    // into the B, G, R bytes of `bgra`; the fourth byte of each pixel is left as it is.
    // Safe to call from several threads at once.
    void convert(const std::uint8_t* lab, std::uint8_t* bgra, std::size_t count) const;

  private:
    LcmsTransform transform_;
};

}  // namespace pixmerle
