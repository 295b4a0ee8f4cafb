/*
 * Maps H.273 transfer codes onto four curves and builds an in-memory ICC RGB profile from xy
 * primaries, a white point and one of those curves with Little CMS. profile_for returns no bytes
 * both for sRGB itself, so the caller skips conversion, and for any Little CMS failure. unique_ptr
 * holders free the tone curve and the profile on every return path.
 */
#include "imaging/colour/nclx_profile.h"

#include <lcms2.h>

#include <cmath>
#include <memory>

namespace pixmerle {
namespace {

// sRGB's primaries and D65 white, in the order of the Chromaticities fields.
constexpr Chromaticities kSrgb{0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.3290};

// Within 0.0015 in x or y; e.g. a white of 0.3130, 0.3291 still counts as sRGB's 0.3127, 0.3290.
bool near(double a, double b) { return std::abs(a - b) < 0.0015; }

// All eight coordinates must be near, or the primaries are treated as their own.
bool same_as_srgb(const Chromaticities& c) {
    return near(c.red_x, kSrgb.red_x) && near(c.red_y, kSrgb.red_y) &&
           near(c.green_x, kSrgb.green_x) && near(c.green_y, kSrgb.green_y) &&
           near(c.blue_x, kSrgb.blue_x) && near(c.blue_y, kSrgb.blue_y) &&
           near(c.white_x, kSrgb.white_x) && near(c.white_y, kSrgb.white_y);
}

struct CurveFree {
    void operator()(cmsToneCurve* curve) const { cmsFreeToneCurve(curve); }
};
struct ProfileClose {
    void operator()(cmsHPROFILE profile) const { cmsCloseProfile(profile); }
};

cmsToneCurve* tone_curve(TransferCurve curve) {
    switch (curve) {
        case TransferCurve::Srgb: {
            // Y = ((X + a) / (1 + a))^2.4 above 0.04045, X / 12.92 below (type 4).
            const cmsFloat64Number parameters[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92,
                                                    0.04045};
            // Little CMS parameters are gamma, a, b, c, d; e.g. X = 0.5 gives (0.5 / 1.055 +
            // 0.0521)^2.4, about 0.214.
            return cmsBuildParametricToneCurve(nullptr, 4, parameters);
        }
        case TransferCurve::Gamma22:
            return cmsBuildGamma(nullptr, 2.2);
        case TransferCurve::Gamma28:
            return cmsBuildGamma(nullptr, 2.8);
        case TransferCurve::Linear:
            return cmsBuildGamma(nullptr, 1.0);
    }
    // Reached only for a value outside the four named ones, which profile_for treats as failure.
    return nullptr;
}

}  // namespace

std::optional<TransferCurve> transfer_curve_for(int h273_code) {
    switch (h273_code) {
        case 1:   // BT.709
        // These codes share the one sRGB curve, so pixels tagged with them are converted alike.
        case 2:   // unspecified: as sRGB, like every untagged image
        case 6:   // BT.601
        case 13:  // sRGB
        case 14:  // BT.2020 10-bit
        case 15:  // BT.2020 12-bit
            return TransferCurve::Srgb;
        case 4:
            return TransferCurve::Gamma22;
        case 5:
            return TransferCurve::Gamma28;
        case 8:
            return TransferCurve::Linear;
        default:
            return std::nullopt;
    }
}

std::vector<std::uint8_t> profile_for(const Chromaticities& c, TransferCurve curve) {
    // sRGB primaries with another curve, or other primaries with the sRGB curve, still get a
    // profile.
    if (same_as_srgb(c) && curve == TransferCurve::Srgb) return {};
    const std::unique_ptr<cmsToneCurve, CurveFree> tone(tone_curve(curve));
    if (!tone) return {};
    const cmsCIExyY white{c.white_x, c.white_y, 1.0};
    const cmsCIExyYTRIPLE primaries{
        {c.red_x, c.red_y, 1.0}, {c.green_x, c.green_y, 1.0}, {c.blue_x, c.blue_y, 1.0}};
    // All three channels use the same curve.
    cmsToneCurve* curves[3] = {tone.get(), tone.get(), tone.get()};
    const std::unique_ptr<void, ProfileClose> profile(
        cmsCreateRGBProfile(&white, &primaries, curves));
    if (!profile) return {};
    cmsUInt32Number size = 0;
    // The first call, with a null buffer, only asks for the size; a size of zero counts as
    // failure.
    if (!cmsSaveProfileToMem(profile.get(), nullptr, &size) || size == 0) return {};
    std::vector<std::uint8_t> bytes(size);
    // The second call fills a buffer of exactly that size.
    if (!cmsSaveProfileToMem(profile.get(), bytes.data(), &size)) return {};
    return bytes;
}

}  // namespace pixmerle
