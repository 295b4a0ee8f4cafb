/*
 * Prepares decoded images for display: the size as shown after orientation, and rasters turned
 * upright and converted to sRGB.
 */
#include "imaging/viewing.h"

#include "imaging/resample.h"
#include "imaging/srgb_conversion.h"

namespace pixmerle {

PixelSize shown_size(const Image& image) {
    return oriented_size(image.width, image.height, image.metadata.orientation);
}

void finish_for_viewing(const ImageMetadata& metadata, Raster& raster) {
    orient_raster(raster, metadata.orientation);
    // Colour conversion is skipped when there is no profile or the raster has no pixels.
    if (metadata.icc_profile.empty() || raster.empty()) return;
    const SrgbConversion conversion =
        SrgbConversion::for_bgra(metadata.icc_profile, metadata.model);
    conversion.convert(raster.data(), static_cast<std::size_t>(raster.width()) *
                                          static_cast<std::size_t>(raster.height()));
}

void redraw_for_viewing(const Image& source, PixelSize shown, Raster& raster) {
    // The shown size is mapped back to the stored layout, which redraw draws into before
    // finish_for_viewing turns the raster.
    const PixelSize stored = oriented_size(shown.width, shown.height, source.metadata.orientation);
    raster.set_size(stored.width, stored.height);
    redraw(source, raster);
    finish_for_viewing(source.metadata, raster);
}

}  // namespace pixmerle
