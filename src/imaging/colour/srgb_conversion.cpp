#include "imaging/colour/srgb_conversion.h"

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace pixmerle {
namespace {

struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

Profile open_profile(std::span<const std::uint8_t> bytes) {
    if (bytes.empty() || bytes.size() > kMaxIccProfileBytes) return nullptr;
    return Profile(cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
}

// Differences below these change no 8-bit output value.
constexpr double kColorantTolerance = 0.001;
constexpr double kCurveTolerance = 0.5 / 255;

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
    for (int level = 0; level <= 255; ++level) {
        const auto v = static_cast<cmsFloat32Number>(level / 255.0);
        if (std::fabs(cmsEvalToneCurveFloat(x, v) - cmsEvalToneCurveFloat(y, v)) > kCurveTolerance)
            return false;
    }
    return true;
}

constexpr cmsTagSignature kColorants[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag,
                                           cmsSigBlueColorantTag};
constexpr cmsTagSignature kCurves[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
constexpr double kOne14 = 16384;  // 1.0 in 1.14 fixed point

// The colorants as a matrix from linear RGB to PCS XYZ (columns R, G, B); false when a
// tag is missing.
bool colorant_matrix(cmsHPROFILE profile, std::array<std::array<double, 3>, 3>& m) {
    for (int c = 0; c < 3; ++c) {
        const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, kColorants[c]));
        if (xyz == nullptr) return false;
        m[0][c] = xyz->X, m[1][c] = xyz->Y, m[2][c] = xyz->Z;
    }
    return true;
}

std::array<std::array<double, 3>, 3> inverse(const std::array<std::array<double, 3>, 3>& a) {
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                       a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    std::array<std::array<double, 3>, 3> out{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
            out[i][j] = (a[i1][j1] * a[i2][j2] - a[i1][j2] * a[i2][j1]) / det;
        }
    return out;
}

std::int32_t to_fixed14(double value) {
    return static_cast<std::int32_t>(std::lround(value * kOne14));
}

// Keeps the 1.14 products of three channels within 32 bits.
constexpr double kLargestMatrixEntry = 2.5;

// A profile whose transform to sRGB is curves, one matrix and sRGB's curves: RGB,
// matrix-shaper, no table Little CMS would use instead, and black at zero (so black-point
// compensation changes nothing).
bool plain_matrix_shaper(cmsHPROFILE profile) {
    if (cmsGetColorSpace(profile) != cmsSigRgbData || !cmsIsMatrixShaper(profile) ||
        cmsIsTag(profile, cmsSigAToB0Tag) || cmsIsTag(profile, cmsSigAToB1Tag) ||
        cmsIsTag(profile, cmsSigDToB0Tag))
        return false;
    for (const cmsTagSignature tag : kCurves) {
        const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(profile, tag));
        if (curve == nullptr || cmsEvalToneCurveFloat(curve, 0) != 0) return false;
    }
    return true;
}

// A matrix-shaper RGB profile with sRGB's colorants and curves and no table that Little
// CMS would prefer to them.
bool describes_srgb(cmsHPROFILE profile) {
    if (!plain_matrix_shaper(profile)) return false;
    const Profile srgb(cmsCreate_sRGBProfile());
    return srgb != nullptr && same_colorant(profile, srgb.get(), cmsSigRedColorantTag) &&
           same_colorant(profile, srgb.get(), cmsSigGreenColorantTag) &&
           same_colorant(profile, srgb.get(), cmsSigBlueColorantTag) &&
           same_curve(profile, srgb.get(), cmsSigRedTRCTag) &&
           same_curve(profile, srgb.get(), cmsSigGreenTRCTag) &&
           same_curve(profile, srgb.get(), cmsSigBlueTRCTag);
}

cmsUInt32Number intent_for(cmsHPROFILE profile) {
    return cmsIsCLUT(profile, INTENT_PERCEPTUAL, LCMS_USED_AS_INPUT) ? INTENT_PERCEPTUAL
                                                                     : INTENT_RELATIVE_COLORIMETRIC;
}

// Pixel-by-pixel transforms: the one-pixel cache only costs a compare on photos.
constexpr cmsUInt32Number kFlags = cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOCACHE;

cmsHTRANSFORM transform_to_srgb(cmsHPROFILE profile, cmsUInt32Number input_format,
                                cmsUInt32Number output_format) {
    const Profile srgb(cmsCreate_sRGBProfile());
    if (srgb == nullptr) return nullptr;
    return cmsCreateTransform(profile, input_format, srgb.get(), output_format, intent_for(profile),
                              kFlags);
}

}  // namespace

bool describes_rgb_colours(std::span<const std::uint8_t> profile) {
    const Profile opened = open_profile(profile);
    return opened && cmsGetColorSpace(opened.get()) == cmsSigRgbData;
}

// Grey: the sRGB B, G, R of each grey level, so a grey image costs one lookup a pixel.
struct SrgbConversion::GreyTable {
    std::array<std::array<std::uint8_t, 3>, 256> bgr{};
};

// Matrix-shaper RGB: Little CMS's own optimisation of such a transform (curves to linear
// light in 1.14 fixed point, one matrix, a 16385-entry table back to sRGB), built from the
// profile's tags and run without its per-pixel pack and unpack calls.
struct SrgbConversion::MatrixShaperTables {
    std::array<std::array<std::int32_t, 256>, 3> linear;  // R, G, B level to 1.14
    std::array<std::array<std::int32_t, 3>, 3> matrix;    // 1.14, rows R, G, B
    std::array<std::uint8_t, 16385> encode;               // 1.14 linear to sRGB level

    // Null when `profile` is not such a profile (or its matrix would overflow 1.14).
    static std::shared_ptr<const MatrixShaperTables> build(cmsHPROFILE profile);
};

std::shared_ptr<const SrgbConversion::MatrixShaperTables> SrgbConversion::MatrixShaperTables::build(
    cmsHPROFILE profile) {
    const Profile srgb(cmsCreate_sRGBProfile());
    std::array<std::array<double, 3>, 3> source{}, target{};
    if (srgb == nullptr || !plain_matrix_shaper(profile) || !colorant_matrix(profile, source) ||
        !colorant_matrix(srgb.get(), target))
        return nullptr;
    auto tables = std::make_shared<MatrixShaperTables>();
    // Relative colorimetric: linear RGB to PCS XYZ by the source's colorants, back by the
    // inverse of sRGB's (both adapted to D50 in the profiles).
    const auto to_srgb = inverse(target);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            double entry = 0;
            for (int k = 0; k < 3; ++k) entry += to_srgb[row][k] * source[k][column];
            if (!(std::fabs(entry) < kLargestMatrixEntry)) return nullptr;
            tables->matrix[row][column] = to_fixed14(entry);
        }
    for (int c = 0; c < 3; ++c) {
        const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(profile, kCurves[c]));
        for (int level = 0; level < 256; ++level) {
            const double linear =
                cmsEvalToneCurveFloat(curve, static_cast<cmsFloat32Number>(level / 255.0));
            tables->linear[c][level] = to_fixed14(std::clamp(linear, 0.0, 1.0));
        }
    }
    const auto* srgb_curve = static_cast<const cmsToneCurve*>(cmsReadTag(srgb.get(), kCurves[0]));
    cmsToneCurve* encode = srgb_curve != nullptr ? cmsReverseToneCurve(srgb_curve) : nullptr;
    if (encode == nullptr) return nullptr;
    for (std::size_t i = 0; i < tables->encode.size(); ++i) {
        const double value = cmsEvalToneCurveFloat(
            encode, static_cast<cmsFloat32Number>(static_cast<double>(i) / kOne14));
        tables->encode[i] =
            static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
    }
    cmsFreeToneCurve(encode);
    return tables;
}

SrgbConversion SrgbConversion::for_bgra(std::span<const std::uint8_t> bytes, ColourModel model) {
    SrgbConversion conversion;
    const Profile profile = open_profile(bytes);
    if (profile == nullptr) return conversion;
    const cmsColorSpaceSignature space = cmsGetColorSpace(profile.get());
    if (model == ColourModel::Rgb && space == cmsSigRgbData) {
        if (describes_srgb(profile.get())) return conversion;
        conversion.matrix_shaper_ = MatrixShaperTables::build(profile.get());
        if (conversion.matrix_shaper_ != nullptr) {
            conversion.kind_ = Kind::MatrixShaper;
            return conversion;
        }
        conversion.transform_.reset(transform_to_srgb(profile.get(), TYPE_BGRA_8, TYPE_BGRA_8));
        if (conversion.transform_ != nullptr) conversion.kind_ = Kind::Transform;
    } else if (model == ColourModel::Grey && space == cmsSigGrayData) {
        const LcmsTransform grey(transform_to_srgb(profile.get(), TYPE_GRAY_8, TYPE_BGR_8));
        if (grey == nullptr) return conversion;
        std::array<std::uint8_t, 256> levels{};
        for (int level = 0; level < 256; ++level)
            levels[static_cast<std::size_t>(level)] = static_cast<std::uint8_t>(level);
        auto table = std::make_shared<GreyTable>();
        cmsDoTransform(grey.get(), levels.data(), table->bgr.data(), 256);
        conversion.grey_table_ = std::move(table);
        conversion.kind_ = Kind::GreyTable;
    }
    return conversion;
}

SrgbConversion SrgbConversion::for_cmyk(std::span<const std::uint8_t> bytes, bool inverted) {
    SrgbConversion conversion;
    const Profile profile = open_profile(bytes);
    if (profile == nullptr || cmsGetColorSpace(profile.get()) != cmsSigCmykData) return conversion;
    conversion.transform_.reset(
        transform_to_srgb(profile.get(), inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8, TYPE_BGRA_8));
    if (conversion.transform_ != nullptr) {
        conversion.kind_ = Kind::Transform;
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
        case Kind::MatrixShaper: {
            const MatrixShaperTables& t = *matrix_shaper_;
            for (std::size_t i = 0; i < count; ++i) {
                std::uint8_t* pixel = pixels + 4 * i;
                const std::int32_t rgb[3] = {t.linear[0][pixel[2]], t.linear[1][pixel[1]],
                                             t.linear[2][pixel[0]]};
                std::uint8_t out[3];
                for (int k = 0; k < 3; ++k) {
                    const std::int32_t v = (t.matrix[k][0] * rgb[0] + t.matrix[k][1] * rgb[1] +
                                            t.matrix[k][2] * rgb[2] + 8192) >>
                                           14;
                    out[k] = t.encode[static_cast<std::size_t>(std::clamp(v, 0, 16384))];
                }
                pixel[0] = out[2];
                pixel[1] = out[1];
                pixel[2] = out[0];
            }
            return;
        }
        case Kind::GreyTable:
            for (std::size_t i = 0; i < count; ++i) {
                std::uint8_t* pixel = pixels + 4 * i;
                const auto& bgr = grey_table_->bgr[pixel[0]];
                pixel[0] = bgr[0];
                pixel[1] = bgr[1];
                pixel[2] = bgr[2];
            }
            return;
    }
}

}  // namespace pixmerle
