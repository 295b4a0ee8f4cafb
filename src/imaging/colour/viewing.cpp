/*
 * Finishes rasters that were redrawn from a source as stored: it turns them upright, then converts
 * them into sRGB unless the source's RGB profile is kept. The stream overloads all lead to the
 * windowed one. That overload combines the source's orientation with an extra turn, maps a window
 * of the shown image back to stored pixels, and hands off to redraw_cut. redraw_cut starts the
 * decoder at a size chosen for the window's scale. Rows are reported final while they are drawn
 * only when neither a turn nor a conversion will change them later; otherwise all rows are
 * reported at once at the end.
 */
#include "imaging/colour/viewing.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

#include "imaging/colour/srgb_conversion.h"
#include "imaging/resample/resample.h"

namespace pixmerle {

PixelSize shown_size(const Image& image) {
    return oriented_size(image.width, image.height, image.metadata.orientation);
}

namespace {

// Returns early when there is no profile to apply, the raster is empty, or the colours are kept.
// The pixel count is computed in size_t so that width x height cannot overflow int.
void convert_to_srgb(const ImageMetadata& metadata, Raster& raster, ColourOutput colours) {
    if (metadata.icc_profile.empty() || raster.empty()) return;
    if (!kept_profile(metadata, colours).empty()) return;
    const SrgbConversion conversion =
        SrgbConversion::for_bgra(metadata.icc_profile, metadata.model);
    conversion.convert(raster.data(), static_cast<std::size_t>(raster.width()) *
                                          static_cast<std::size_t>(raster.height()));
}

}  // namespace

// Only SourceColours with an Rgb model and an RGB-describing profile keeps the profile. A Grey
// source with SourceColours gets an empty span here, so its pixels are still converted to sRGB.
std::span<const std::uint8_t> kept_profile(const ImageMetadata& metadata, ColourOutput colours) {
    if (colours == ColourOutput::Srgb || metadata.model != ColourModel::Rgb ||
        !describes_rgb_colours(metadata.icc_profile))
        return {};
    return metadata.icc_profile;
}

void finish_for_viewing(const ImageMetadata& metadata, Raster& raster, ColourOutput colours) {
    // The turn runs first, so the conversion sees the raster at its shown size.
    orient_raster(raster, metadata.orientation);
    convert_to_srgb(metadata, raster, colours);
}

void redraw_for_viewing(const Image& source, PixelSize shown, Raster& raster) {
    // oriented_size is its own inverse, so applying it to the shown size gives the stored size.
    // For example, RotateRight with shown 300x200 gives stored 200x300.
    const PixelSize stored = oriented_size(shown.width, shown.height, source.metadata.orientation);
    raster.set_size(stored.width, stored.height);
    redraw(source, raster);
    // Uses the default ColourOutput::Srgb, so this overload always converts a usable profile.
    finish_for_viewing(source.metadata, raster);
}

PixelSize shown_size(const SourceStream& source) {
    return oriented_size(source.width(), source.height(), source.metadata().orientation);
}

void redraw_for_viewing(SourceStream& source, PixelSize shown, Raster& raster,
                        const ImageWork& work) {
    // An empty RowsFinal, so no rows are reported.
    redraw_for_viewing(source, shown, raster, {}, work);
}

namespace {

// The size the whole stored source would be drawn at for its `cut` to fill `stored`: what
// a decoder that shrinks on load weighs its scale against.
PixelSize whole_source_drawn(const SourceStream& source, const SourceWindow& cut,
                             PixelSize stored) {
    // Scales the target side by whole/part, rounds up, and clamps to INT_MAX before the cast. For
    // example, stored width 500, source width 4000 and cut width 1000 give 500 x 4 = 2000, so the
    // cut spans 500 of the 2000 pixels drawn.
    const auto side = [](int target, int whole, double part) {
        return static_cast<int>(std::min<double>(std::ceil(target * (whole / part)), INT_MAX));
    };
    return {side(stored.width, source.width(), cut.width),
            side(stored.height, source.height(), cut.height)};
}

// The redraw of `cut` (nullopt: the whole source) as stored into `raster` at `stored`,
// then turned by `orientation` and converted by `colours`; rows_final, work and alpha as
// redraw_for_viewing says.
void redraw_cut(SourceStream& source, const std::optional<SourceWindow>& cut, PixelSize stored,
                Orientation orientation, Raster& raster, const RowsFinal& rows_final,
                ColourOutput colours, const ImageWork& work, AlphaResult alpha) {
    const ImageMetadata& metadata = source.metadata();
    raster.set_size(stored.width, stored.height);
    // Without a cut, the whole source is started at the stored size itself.
    const PixelSize started = cut ? whole_source_drawn(source, *cut, stored) : stored;
    source.start(started.width, started.height, true);
    work.check_stop();  // a whole-image decode cannot be stopped inside: its result is dropped
    // Rows are final as drawn only if no turn follows and convert_to_srgb would leave them alone:
    // either there is no profile, or it is kept.
    const bool final_when_drawn =
        orientation == Orientation::Upright &&
        (metadata.icc_profile.empty() || !kept_profile(metadata, colours).empty());
    // Otherwise redraw is given an empty RowsFinal and reports nothing, and all rows are reported
    // once the raster is finished.
    const RowsFinal& while_drawn = final_when_drawn ? rows_final : RowsFinal{};
    if (cut) {
        // The layout is the size the decoder actually produces, which can be smaller when it
        // shrinks on load. The cut is rescaled from source pixels to that size.
        const RowLayout layout = source.layout();
        redraw(
            source,
            rescaled_window(*cut, {source.width(), source.height()}, {layout.width, layout.height}),
            raster, while_drawn, work, alpha);
    } else {
        redraw(source, raster, while_drawn, work, alpha);
    }
    // The rows were already reported during the redraw.
    if (final_when_drawn) return;
    orient_raster(raster, orientation);
    convert_to_srgb(metadata, raster, colours);
    work.check_stop();
    // Reports every row at once, and skips this when the raster is empty.
    if (rows_final && !raster.empty()) rows_final(raster.height());
}

}  // namespace

void redraw_for_viewing(SourceStream& source, PixelSize shown, Raster& raster,
                        const RowsFinal& rows_final, const ImageWork& work, AlphaResult alpha) {
    // The whole image in sRGB, with no extra turn.
    redraw_for_viewing(source, std::nullopt, shown, raster, rows_final, ColourOutput::Srgb, work,
                       alpha);
}

void redraw_for_viewing(SourceStream& source, const std::optional<SourceWindow>& window,
                        PixelSize shown, Raster& raster, const RowsFinal& rows_final,
                        ColourOutput colours, const ImageWork& work, AlphaResult alpha,
                        Orientation turn) {
    // Combining both orientations lets the raster be turned once rather than twice.
    const Orientation orientation = followed_by(source.metadata().orientation, turn);
    std::optional<SourceWindow> cut;
    // The window is in the turned image's pixels; stored_window maps it back to stored pixels
    // using that image's size.
    if (window)
        cut = stored_window(*window, oriented_size(source.width(), source.height(), orientation),
                            orientation);
    redraw_cut(source, cut, oriented_size(shown.width, shown.height, orientation), orientation,
               raster, rows_final, colours, work, alpha);
}

}  // namespace pixmerle
