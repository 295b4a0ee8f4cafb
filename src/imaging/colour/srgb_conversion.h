// Converting pixels that an embedded ICC profile describes into sRGB, with Little CMS.
//
// Rendering intent: perceptual when the profile carries a perceptual table (LUT-based
// profiles, CMYK ones above all: that table is the maker's own gamut mapping into the
// PCS), otherwise relative colorimetric with black-point compensation. Matrix-shaper
// profiles (Display P3, Adobe RGB and the like) have only the colorimetric rendering:
// colours inside sRGB stay exact, those outside are clipped, and black-point
// compensation keeps a profile whose black is not zero from crushing or lifting shadows.
//
// A profile that is absent, recognised as sRGB (a matrix-shaper profile with sRGB's
// colorants and curves, within what 8-bit output can tell apart), unreadable, damaged, of a colour
// space other than the pixels', or that Little CMS cannot build a transform from, gives no
// conversion: the pixels are taken as sRGB. Never an error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "imaging/colour/lcms_transform.h"
#include "imaging/pixels/image_metadata.h"

namespace pixmerle {

// True when `profile` is a readable ICC profile of RGB colours, which an RGB output can
// carry with the pixels it describes left unconverted.
bool describes_rgb_colours(std::span<const std::uint8_t> profile);

class SrgbConversion {
  public:
    // For BGRA pixels of `model` (Rgb, or Grey with B = G = R); the fourth byte is kept.
    static SrgbConversion for_bgra(std::span<const std::uint8_t> profile, ColourModel model);

    // For 4-byte CMYK samples as libjpeg gives them, turned into BGRA with the fourth byte
    // 255. `inverted` when the file stores 255 - ink (Adobe's files).
    static SrgbConversion for_cmyk(std::span<const std::uint8_t> profile, bool inverted);

    // False when the pixels are left as they are.
    bool converts() const { return kind_ != Kind::None; }

    // Converts `count` pixels in place. Safe to call from several threads at once.
    void convert(std::uint8_t* pixels, std::size_t count) const;

  private:
    enum class Kind { None, Transform, GreyTable, MatrixShaper };
    // The lookup tables of the Grey and MatrixShaper kinds (srgb_conversion.cpp); held by
    // shared_ptr, which needs no complete type where a conversion is moved or destroyed.
    struct GreyTable;
    struct MatrixShaperTables;

    Kind kind_ = Kind::None;
    LcmsTransform transform_;
    bool sets_alpha_ = false;  // CMYK samples leave the fourth byte as K
    std::shared_ptr<const GreyTable> grey_table_;
    std::shared_ptr<const MatrixShaperTables> matrix_shaper_;
};

}  // namespace pixmerle
