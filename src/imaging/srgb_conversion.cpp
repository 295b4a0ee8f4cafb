/*
 * Turns pixels described by an embedded ICC profile into sRGB using Little CMS. for_bgra and
 * for_cmyk inspect the profile and choose one of three kinds: no work (no usable profile, a
 * mismatched colour space, or a profile that already matches sRGB), a Little CMS transform, or a
 * 256-entry grey lookup table filled once from a transform. convert then applies the chosen kind
 * in place to a run of 4-byte pixels. The conversion owns its transform; profiles are closed when
 * their Profile handle leaves scope.
 */
#include "imaging/srgb_conversion.h"

#include <lcms2.h>

#include <cmath>

namespace pixmerle {
namespace {

// Deleter for Profile, so every return path in the factories closes the profile it opened.
struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

Profile open_profile(std::span<const std::uint8_t> bytes) {
    // Empty or oversized profile bytes give a null Profile, which the factories turn into a
    // conversion that does nothing.
    if (bytes.empty() || bytes.size() > kMaxIccProfileBytes) return nullptr;
    return Profile(cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
}

// Differences below these change no 8-bit output value.
constexpr double kColorantTolerance = 0.001;
// Half of one 8-bit step (about 0.00196), so a curve difference below it rounds to the same output
// level.
constexpr double kCurveTolerance = 0.5 / 255;

// A colorant tag missing from either profile counts as different, so such a profile is never taken
// for sRGB.
bool same_colorant(cmsHPROFILE a, cmsHPROFILE b, cmsTagSignature tag) {
    const auto* x = static_cast<const cmsCIEXYZ*>(cmsReadTag(a, tag));
    const auto* y = static_cast<const cmsCIEXYZ*>(cmsReadTag(b, tag));
    return x != nullptr && y != nullptr && std::fabs(x->X - y->X) < kColorantTolerance &&
           std::fabs(x->Y - y->Y) < kColorantTolerance &&
           std::fabs(x->Z - y->Z) < kColorantTolerance;
}

bool same_curve(cmsHPROFILE a, cmsHPROFILE b, cmsTagSignature tag) {
    const auto* x = static_cast<const cmsToneCurve*>(cmsReadTag(a, tag));
    const auto* y = static_cast<const cmsToneCurve*>(cmsReadTag(b, tag));
    if (x == nullptr || y == nullptr) return false;
    // Checks each of the 256 input levels from 0/255 to 255/255; a single level off by more than
    // half a step rejects the curve.
    for (int level = 0; level <= 255; ++level) {
        const auto v = static_cast<cmsFloat32Number>(level / 255.0);
        if (std::fabs(cmsEvalToneCurveFloat(x, v) - cmsEvalToneCurveFloat(y, v)) > kCurveTolerance)
            return false;
    }
    return true;
}

// A matrix-shaper RGB profile with sRGB's colorants and curves and no table that Little
// CMS would prefer to them.
bool describes_srgb(cmsHPROFILE profile) {
    // Only an RGB matrix-shaper can match; an AToB or DToB table would be used instead of the
    // matrix and curves compared below, so its presence rules a match out.
    if (cmsGetColorSpace(profile) != cmsSigRgbData || !cmsIsMatrixShaper(profile) ||
        cmsIsTag(profile, cmsSigAToB0Tag) || cmsIsTag(profile, cmsSigAToB1Tag) ||
        cmsIsTag(profile, cmsSigDToB0Tag))
        return false;
    // If the reference sRGB profile cannot be created, the profile is treated as not sRGB and gets
    // a transform.
    const Profile srgb(cmsCreate_sRGBProfile());
    return srgb != nullptr && same_colorant(profile, srgb.get(), cmsSigRedColorantTag) &&
           same_colorant(profile, srgb.get(), cmsSigGreenColorantTag) &&
           same_colorant(profile, srgb.get(), cmsSigBlueColorantTag) &&
           same_curve(profile, srgb.get(), cmsSigRedTRCTag) &&
           same_curve(profile, srgb.get(), cmsSigGreenTRCTag) &&
           same_curve(profile, srgb.get(), cmsSigBlueTRCTag);
}

cmsUInt32Number intent_for(cmsHPROFILE profile) {
    // Perceptual only when the profile has a table for it as input; otherwise relative
    // colorimetric.
    return cmsIsCLUT(profile, INTENT_PERCEPTUAL, LCMS_USED_AS_INPUT) ? INTENT_PERCEPTUAL
                                                                     : INTENT_RELATIVE_COLORIMETRIC;
}

// Pixel-by-pixel transforms: the one-pixel cache only costs a compare on photos.
constexpr cmsUInt32Number kFlags = cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOCACHE;

cmsHTRANSFORM transform_to_srgb(cmsHPROFILE profile, cmsUInt32Number input_format,
                                cmsUInt32Number output_format) {
    // Returns a raw transform that the caller owns, or null when either the sRGB profile or the
    // transform cannot be made.
    const Profile srgb(cmsCreate_sRGBProfile());
    if (srgb == nullptr) return nullptr;
    return cmsCreateTransform(profile, input_format, srgb.get(), output_format, intent_for(profile),
                              kFlags);
}

}  // namespace

void SrgbConversion::TransformDeleter::operator()(void* transform) const {
    cmsDeleteTransform(transform);
}

SrgbConversion SrgbConversion::for_bgra(std::span<const std::uint8_t> bytes, ColourModel model) {
    SrgbConversion conversion;
    const Profile profile = open_profile(bytes);
    if (profile == nullptr) return conversion;
    const cmsColorSpaceSignature space = cmsGetColorSpace(profile.get());
    if (model == ColourModel::Rgb && space == cmsSigRgbData) {
        // Already sRGB: stays Kind::None and pixels are left as they are.
        if (describes_srgb(profile.get())) return conversion;
        conversion.transform_.reset(transform_to_srgb(profile.get(), TYPE_BGRA_8, TYPE_BGRA_8));
        if (conversion.transform_ != nullptr) conversion.kind_ = Kind::Transform;
    } else if (model == ColourModel::Grey && space == cmsSigGrayData) {
        const std::unique_ptr<void, TransformDeleter> grey(
            transform_to_srgb(profile.get(), TYPE_GRAY_8, TYPE_BGR_8));
        if (grey == nullptr) return conversion;
        std::array<std::uint8_t, 256> levels{};
        for (int level = 0; level < 256; ++level)
            levels[static_cast<std::size_t>(level)] = static_cast<std::uint8_t>(level);
        // Runs grey levels 0 to 255 through once; afterwards convert only looks up the BGR triple,
        // e.g. level 128 reads grey_table_[128].
        cmsDoTransform(grey.get(), levels.data(), conversion.grey_table_.data(), 256);
        conversion.kind_ = Kind::GreyTable;
    }
    return conversion;
}

SrgbConversion SrgbConversion::for_cmyk(std::span<const std::uint8_t> bytes, bool inverted) {
    SrgbConversion conversion;
    const Profile profile = open_profile(bytes);
    // Only a CMYK profile is accepted; any other colour space leaves Kind::None.
    if (profile == nullptr || cmsGetColorSpace(profile.get()) != cmsSigCmykData) return conversion;
    conversion.transform_.reset(
        transform_to_srgb(profile.get(), inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8, TYPE_BGRA_8));
    if (conversion.transform_ != nullptr) {
        conversion.kind_ = Kind::Transform;
        // The fourth byte of each pixel held K before the transform, so convert afterwards sets it
        // to 255 (opaque).
        conversion.sets_alpha_ = true;
    }
    return conversion;
}

void SrgbConversion::convert(std::uint8_t* pixels, std::size_t count) const {
    switch (kind_) {
        case Kind::None:
            return;
        case Kind::Transform:
            // In place: every format here is 4 bytes a pixel, read before it is written.
            cmsDoTransform(transform_.get(), pixels, pixels, static_cast<cmsUInt32Number>(count));
            if (sets_alpha_)
                for (std::size_t i = 0; i < count; ++i) pixels[4 * i + 3] = 255;
            return;
        case Kind::GreyTable:
            // Takes the level from the blue byte alone and rewrites B, G and R; alpha in pixel[3]
            // is untouched.
            for (std::size_t i = 0; i < count; ++i) {
                std::uint8_t* pixel = pixels + 4 * i;
                const auto& bgr = grey_table_[pixel[0]];
                pixel[0] = bgr[0];
                pixel[1] = bgr[1];
                pixel[2] = bgr[2];
            }
            return;
    }
}

}  // namespace pixmerle
