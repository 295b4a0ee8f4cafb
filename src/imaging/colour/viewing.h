// The one step between the redraw and the writers (and the preview's drawing): a raster
// redrawn from a source as stored is turned upright and into sRGB by the source's
// metadata. Both run on the redrawn raster, the smaller image when shrinking; the size
// rule applies to the shown (upright) size.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "imaging/colour/orientation.h"
#include "imaging/pixels/image.h"
#include "imaging/pixels/image_metadata.h"
#include "imaging/pixels/image_work.h"
#include "imaging/pixels/pixel_size.h"
#include "imaging/pixels/raster.h"
#include "imaging/pixels/source_stream.h"
#include "imaging/pixels/source_window.h"
#include "imaging/resample/resample.h"

namespace pixmerle {

// What the finish does with a source's colours.
enum class ColourOutput : std::uint8_t {
    Srgb,           // converted into sRGB
    SourceColours,  // kept as the source's RGB profile describes them (kept_profile)
};

// The profile an output carries for `colours`: with SourceColours, the source's profile
// when it describes RGB colours (describes_rgb_colours); empty otherwise, and then the
// pixels are converted into sRGB as with Srgb.
std::span<const std::uint8_t> kept_profile(const ImageMetadata& metadata, ColourOutput colours);

// The size a viewer shows for `image`: its stored size, sides swapped when its
// orientation turns it by 90 degrees. The size rule is applied to this.
PixelSize shown_size(const Image& image);

// Turns `raster`, redrawn from a source with `metadata` in the source's stored
// orientation, upright (orient_raster) and into sRGB unless its colours are kept
// (kept_profile). Throws Error(kOutOfResources) when memory runs out; a profile that
// cannot be used is ignored.
void finish_for_viewing(const ImageMetadata& metadata, Raster& raster,
                        ColourOutput colours = ColourOutput::Srgb);

// `source` redrawn so that the shown image fills `shown`, leaving `raster` at `shown`,
// upright and in sRGB: redrawn as stored, then finished (finish_for_viewing). Throws what
// Raster::set_size, redraw and finish_for_viewing throw.
void redraw_for_viewing(const Image& source, PixelSize shown, Raster& raster);

// The batch's redraw: the same from a source being decoded (open_source.h): its
// stored size and metadata come from its header, and it is started for the stored size it
// is redrawn to, so a JPEG may shrink on load.
PixelSize shown_size(const SourceStream& source);
// `work` is told the rows drawn and looked at between rows and after the steps that cannot
// be stopped inside (a whole-image decode, the turn and the conversion): WorkStopped passes
// through.
void redraw_for_viewing(SourceStream& source, PixelSize shown, Raster& raster,
                        const ImageWork& work = ImageWork::unwatched());

// The same, telling `rows_final` as rows of `raster` become final (resample.h): as they
// are drawn when nothing changes them after the redraw (an upright source without a colour
// profile to convert or one whose colours are kept, delivered top down), otherwise once
// every row is turned and converted. `alpha` says whether the source's alpha is laid over
// white or kept (resample.h); a colour profile then converts the straight colours.
void redraw_for_viewing(SourceStream& source, PixelSize shown, Raster& raster,
                        const RowsFinal& rows_final, const ImageWork& work = ImageWork::unwatched(),
                        AlphaResult alpha = AlphaResult::OverWhite);

// The same with a `window` of the shown image (in its upright pixels; nullopt: the whole
// image) filling `shown`: a cut and a scale in one redraw. The decoder's reduced scale is
// chosen for the scale of the window, not of the whole image. `colours` as
// finish_for_viewing's. With a `turn`, the shown image is the upright one turned by it
// (followed_by: one turn of the redrawn raster for both), and `window` and `shown` are of
// that image.
void redraw_for_viewing(SourceStream& source, const std::optional<SourceWindow>& window,
                        PixelSize shown, Raster& raster, const RowsFinal& rows_final,
                        ColourOutput colours = ColourOutput::Srgb,
                        const ImageWork& work = ImageWork::unwatched(),
                        AlphaResult alpha = AlphaResult::OverWhite,
                        Orientation turn = Orientation::Upright);

}  // namespace pixmerle
