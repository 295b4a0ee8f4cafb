// Holding an output to "at most N bytes". Every try is encoded in memory (Codec::encode),
// so nothing is written until a file fits, and the result depends only on the image and
// the settings (never on timing or the number of jobs).
//
// For a codec with a quality (kQualityOption): the quality chosen first; when that is too
// big, a bisection for the highest quality from the floor up that fits, its first probe
// guessed from the first try's size; at most kMaxQualityEncodes encodes in all. When even
// the floor is too big (or the search ends without a fit), and for every other codec from
// the start, the dimensions shrink from the rule's size in steps of about 10 %, each
// redrawn from the source and encoded once (at the floor), until a file fits; no side goes
// below kMinFittedSide.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/run/image_settings.h"
#include "codecs/codec.h"
#include "imaging/pixels/pixel_size.h"
#include "imaging/pixels/raster.h"

namespace pixmerle {

inline constexpr int kMaxQualityEncodes = 8;
inline constexpr int kMinFittedSide = 16;

struct FittedOutput {
    std::vector<std::uint8_t> bytes;  // the file, at most the limit
    PixelSize size;                   // its dimensions
    std::optional<int> quality;       // its quality, for a codec with one
    int encodes = 0;                  // encodes it took, the quality search's and the steps'
    bool reduced = false;             // smaller than the rule's size
};

// Redraws the image at `size` into the raster that fit_to_limit encodes.
using RedrawAt = std::function<void(PixelSize size)>;

// The largest output of `raster` (drawn at the rule's size) that fits `limit`. `options`:
// the writer's, whose quality is the one to try first. `shown_name` names the file in the
// error. Throws Error when nothing of at least kMinFittedSide pixels a side fits (naming
// the file, the limit and the smallest size tried), and the encoder's or redraw's errors.
FittedOutput fit_to_limit(const Codec& codec, const WriterOptions& options, const SizeLimit& limit,
                          const Raster& raster, const RedrawAt& redraw_at,
                          std::string_view shown_name);

// "500 KB", "2 MB", "1000 bytes" or "1 byte": a limit as the user gave it.
std::string limit_text(std::uint64_t bytes);

// What is said of a file whose output had to shrink to fit: its name, the size written,
// its dimensions and quality.
std::string reduced_note(std::string_view shown_name, const FittedOutput& fitted,
                         std::uint64_t max_bytes);

}  // namespace pixmerle
