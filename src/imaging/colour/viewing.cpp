#include "imaging/colour/viewing.h"

#include "imaging/colour/srgb_conversion.h"
#include "imaging/resample/resample.h"

namespace pixmerle {

PixelSize shown_size(const Image& image) {
    return oriented_size(image.width, image.height, image.metadata.orientation);
}

namespace {

void convert_to_srgb(const ImageMetadata& metadata, Raster& raster, ColourOutput colours) {
    if (metadata.icc_profile.empty() || raster.empty()) return;
    if (!kept_profile(metadata, colours).empty()) return;
    const SrgbConversion conversion =
        SrgbConversion::for_bgra(metadata.icc_profile, metadata.model);
    conversion.convert(raster.data(), static_cast<std::size_t>(raster.width()) *
                                          static_cast<std::size_t>(raster.height()));
}

}  // namespace

std::span<const std::uint8_t> kept_profile(const ImageMetadata& metadata, ColourOutput colours) {
    if (colours == ColourOutput::Srgb || metadata.model != ColourModel::Rgb ||
        !describes_rgb_colours(metadata.icc_profile))
        return {};
    return metadata.icc_profile;
}

void finish_for_viewing(const ImageMetadata& metadata, Raster& raster, ColourOutput colours) {
    orient_raster(raster, metadata.orientation);
    convert_to_srgb(metadata, raster, colours);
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

void redraw_for_viewing(SourceStream& source, PixelSize shown, Raster& raster,
                        ColourOutput colours) {
    redraw_for_viewing(source, shown, raster, {}, colours);
}

void redraw_for_viewing(SourceStream& source, PixelSize shown, Raster& raster,
                        const RowsFinal& rows_final, ColourOutput colours) {
    const ImageMetadata& metadata = source.metadata();
    const PixelSize stored = oriented_size(shown.width, shown.height, metadata.orientation);
    raster.set_size(stored.width, stored.height);
    source.start(stored.width, stored.height, true);
    const bool final_when_drawn =
        metadata.orientation == Orientation::Upright &&
        (metadata.icc_profile.empty() || !kept_profile(metadata, colours).empty());
    if (final_when_drawn) {
        redraw(source, raster, rows_final);
        return;
    }
    redraw(source, raster);
    finish_for_viewing(metadata, raster, colours);
    if (rows_final && !raster.empty()) rows_final(raster.height());
}

}  // namespace pixmerle
