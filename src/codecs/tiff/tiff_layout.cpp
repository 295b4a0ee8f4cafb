/*
 * Reads the sample layout of the current TIFF directory into a TiffLayout, and turns a layout that
 * cannot be read into a message for the user. tiff_layout fills the struct from the tags, leaving
 * the struct's defaults where libtiff gives none. unsupported_tiff_layout checks in a fixed order:
 * the compression, then the sample format, then the ink set, and otherwise names the colour space
 * with its sample count and depth.
 */
#include "codecs/tiff/tiff_layout.h"

namespace pixmerle {
namespace {

// The user's name for a Photometric value. Both grey orderings share one name, and a value not
// listed is given by its number.
std::string photometric_name(std::uint16_t photometric) {
    switch (photometric) {
        case PHOTOMETRIC_MINISWHITE:
        case PHOTOMETRIC_MINISBLACK:
            return "grey";
        case PHOTOMETRIC_RGB:
            return "RGB";
        case PHOTOMETRIC_PALETTE:
            return "palette";
        case PHOTOMETRIC_MASK:
            return "transparency mask";
        case PHOTOMETRIC_SEPARATED:
            return "separated inks";
        case PHOTOMETRIC_YCBCR:
            return "YCbCr";
        case PHOTOMETRIC_CIELAB:
        case PHOTOMETRIC_ICCLAB:
        case PHOTOMETRIC_ITULAB:
            return "L*a*b*";
        case PHOTOMETRIC_LOGL:
        case PHOTOMETRIC_LOGLUV:
            return "LogLuv";
        default:
            return "colour space " + std::to_string(photometric);
    }
}

}  // namespace

TiffLayout tiff_layout(TIFF* tiff) {
    TiffLayout layout;
    // Read without a default: when the tag is missing, TIFFGetField leaves the struct's
    // min-is-black grey in place.
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &layout.photometric);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &layout.bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &layout.samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &layout.format);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &layout.planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &layout.inkset);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &layout.compression);
    std::uint16_t extra_count = 0;
    const std::uint16_t* extra = nullptr;
    // Only the first extra sample's kind is kept, the one that decides alpha. A missing or empty
    // ExtraSamples tag leaves it unspecified.
    if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extra_count, &extra) == 1 && extra_count > 0 &&
        extra != nullptr)
        layout.first_extra = extra[0];
    return layout;
}

std::string unsupported_tiff_layout(const TiffLayout& layout) {
    const std::string prefix = "Unsupported TIFF layout: ";
    const std::string bits = std::to_string(layout.bits) + "-bit ";
    // Compression comes first: a codec this libtiff lacks is named by its number, whatever the
    // samples are.
    if (TIFFIsCODECConfigured(layout.compression) == 0)
        return prefix + "compression " + std::to_string(layout.compression);
    switch (layout.format) {
        case SAMPLEFORMAT_IEEEFP:
            return prefix + bits + "floating-point samples";
        case SAMPLEFORMAT_INT:
            return prefix + bits + "signed samples";
        case SAMPLEFORMAT_COMPLEXINT:
        case SAMPLEFORMAT_COMPLEXIEEEFP:
            return prefix + "complex samples";
        default:
            break;
    }
    // Separated data is only taken as CMYK inks, so any other ink set is named as such.
    if (layout.photometric == PHOTOMETRIC_SEPARATED && layout.inkset != INKSET_CMYK)
        return prefix + "inks other than CMYK";
    // Otherwise the colour space itself, e.g. RGB with 3 samples of 32 bits reads "RGB, 3 samples
    // of 32 bits"; with one sample it reads "sample" in the singular.
    return prefix + photometric_name(layout.photometric) + ", " + std::to_string(layout.samples) +
           (layout.samples == 1 ? " sample of " : " samples of ") + std::to_string(layout.bits) +
           " bits";
}

}  // namespace pixmerle
