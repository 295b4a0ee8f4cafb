// An ICC profile for pixels described by coding parameters instead of a profile (the
// "nclx" colour description of HEIF and AVIF files): their primaries, white point and
// transfer curve, built with Little CMS so the sRGB conversion can take them like an
// embedded profile.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace pixmerle {

// CIE xy of the red, green and blue primaries and of the white point.
struct Chromaticities {
    double red_x, red_y, green_x, green_y, blue_x, blue_y, white_x, white_y;
};

enum class TransferCurve {
    Srgb,     // IEC 61966-2-1; also taken for BT.709, BT.601 and BT.2020 (SDR video curves)
    Gamma22,  // BT.470 System M
    Gamma28,  // BT.470 System B, G
    Linear,
};

// The curve of an H.273 transfer characteristics code; nullopt for curves this program
// does not convert (HDR: PQ, HLG; logarithmic), whose pixels are then taken as they are.
std::optional<TransferCurve> transfer_curve_for(int h273_code);

// A profile for RGB pixels with these primaries and curve; empty when they are sRGB's
// (the pixels need no conversion) or when Little CMS cannot build one.
std::vector<std::uint8_t> profile_for(const Chromaticities& primaries, TransferCurve curve);

}  // namespace pixmerle
