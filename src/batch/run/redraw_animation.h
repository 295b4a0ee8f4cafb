// An animation kept as one: each composed frame redrawn with the bicubic resampler to the
// target size and handed to the output format's animation writer as soon as it is drawn,
// so only the reader's canvases, the raster and the writer's state are ever held.
#pragma once

#include <filesystem>

#include "batch/rule/target_size.h"
#include "codecs/codec.h"
#include "imaging/pixels/raster.h"
#include "imaging/resample/resample.h"

namespace pixmerle {

// Redraws every frame of `animation` (its target window only, when the rule crops) into `raster` at
// `target`, turned by its turn, and writes them with `writer`'s start_animation, same frame count,
// delays and loop count, with the quality and compression of `encode` where the format reads them.
// `alpha` says what becomes of the frames' transparency: laid over white, as for a still image, or
// kept as straight alpha for a writer whose settings include kAlphaOption (WriterOptions::alpha).
// Throws the reader's and the writer's errors; no file is left then.
WriteResult redraw_animation(AnimationReader& animation, const TargetSize& target, Raster& raster,
                             const std::filesystem::path& output, const Codec& writer,
                             const EncodeSettings& encode = {},
                             AlphaResult alpha = AlphaResult::OverWhite);

}  // namespace pixmerle
