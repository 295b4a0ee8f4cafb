#include "imaging/colour/viewing.h"

#include "imaging/colour/srgb_conversion.h"
#include "imaging/resample/resample.h"

namespace pixmerle {

PixelSize shown_size(const Image& image) {
    return oriented_size(image.width, image.height, image.metadata.orientation);
}

namespace {

void convert_to_srgb(const ImageMetadata& metadata, Raster& raster) {
    if (metadata.icc_profile.empty() || raster.empty()) return;
    const SrgbConversion conversion =
        SrgbConversion::for_bgra(metadata.icc_profile, metadata.model);
    conversion.convert(raster.data(), static_cast<std::size_t>(raster.width()) *
                                          static_cast<std::size_t>(raster.height()));
}

}  // namespace

void finish_for_viewing(const ImageMetadata& metadata, Raster& raster) {
    orient_raster(raster, metadata.orientation);
    convert_to_srgb(metadata, raster);
}

void redraw_for_viewing(const Image& source, PixelSize shown, Raster& raster) {
    const PixelSize stored = oriented_size(shown.width, shown.height, source.metadata.orientation);
    raster.set_size(stored.width, stored.height);
    redraw(source, raster);
    finish_for_viewing(source.metadata, raster);
}

PixelSize shown_size(const SourceStream& source) {
    return oriented_size(source.width(), source.height(), source.metadata().orientation);
}

void redraw_for_viewing(SourceStream& source, PixelSize shown, Raster& raster) {
    redraw_for_viewing(source, shown, raster, {});
}

void redraw_for_viewing(SourceStream& source, PixelSize shown, Raster& raster,
                        const RowsFinal& rows_final, AlphaResult alpha) {
    const ImageMetadata& metadata = source.metadata();
    const PixelSize stored = oriented_size(shown.width, shown.height, metadata.orientation);
    raster.set_size(stored.width, stored.height);
    source.start(stored.width, stored.height, true);
    const bool final_when_drawn =
        metadata.orientation == Orientation::Upright && metadata.icc_profile.empty();
    if (final_when_drawn) {
        redraw(source, raster, rows_final, alpha);
        return;
    }
    redraw(source, raster, {}, alpha);
    finish_for_viewing(metadata, raster);
    if (rows_final && !raster.empty()) rows_final(raster.height());
}

}  // namespace pixmerle
