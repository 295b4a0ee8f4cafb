/*
 * Builds one Little CMS transform at construction, from D50 Lab (v4) to sRGB BGRA, and runs every
 * convert call through it.
 */
#include "imaging/colour/lab_conversion.h"

#include <lcms2.h>

#include "base/error.h"

namespace pixmerle {

LabConversion::LabConversion() {
    cmsHPROFILE lab = cmsCreateLab4Profile(cmsD50_xyY());
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    if (lab != nullptr && srgb != nullptr)
        transform_.reset(cmsCreateTransform(lab, TYPE_Lab_8, srgb, TYPE_BGRA_8,
                                            INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE));
    // The profiles are closed once the transform has been built from them, and also when building
    // failed.
    if (lab != nullptr) cmsCloseProfile(lab);
    if (srgb != nullptr) cmsCloseProfile(srgb);
    // A missing profile or a failed transform both leave transform_ null.
    if (transform_ == nullptr) throw Error(kOutOfResources);
}

void LabConversion::convert(const std::uint8_t* lab, std::uint8_t* bgra, std::size_t count) const {
    cmsDoTransform(transform_.get(), lab, bgra, static_cast<cmsUInt32Number>(count));
}

}  // namespace pixmerle
