/*
 * Holds an encoded output to a byte limit. fit_to_limit first searches the quality through a Tries
 * object, which re-encodes one raster in memory with one copy of the writer options and records
 * the count and size of every try. It then shrinks the dimensions through the caller's redraw
 * callback. When nothing fits it throws an Error naming the smallest size tried. limit_text and
 * reduced_note format the limit and the note for a shrunk output.
 */
#include "batch/run/size_limit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/error.h"
#include "batch/batch_texts.h"

namespace pixmerle {
namespace {

std::string kilobytes(std::uint64_t bytes) {
    char text[32];
    // One decimal of bytes / 1024: 1536 bytes give "1.5 KB".
    std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(bytes) / 1024.0);
    return text;
}

std::string dimensions(PixelSize size) {
    return std::to_string(size.width) + " x " + std::to_string(size.height);
}

// One encoder with its options, counting its encodes.
class Tries {
  public:
    // Codec and raster are held by reference and must outlive the Tries; the raster is the one
    // redraw_at draws into, so later tries encode the redrawn pixels. The options are copied, so
    // setting the quality never touches the caller's.
    Tries(const Codec& codec, const WriterOptions& options, const Raster& raster,
          std::uint64_t max_bytes)
        : codec_(codec), options_(options), raster_(raster), max_bytes_(max_bytes) {}

    // The file at `quality` when it fits.
    std::optional<std::vector<std::uint8_t>> at(int quality) {
        options_.encode.quality = quality;
        // What the writer leaves out of the metadata is the same at every try: one list.
        if (options_.metadata != nullptr) options_.metadata->left_out.clear();
        std::vector<std::uint8_t> bytes = codec_.encode(raster_, options_);
        ++encodes_;
        // Recorded before the limit check, so a too-large try still leaves its size for the first
        // guess and for the error text.
        last_size_ = bytes.size();
        if (bytes.size() > max_bytes_) return std::nullopt;
        return bytes;
    }

    int encodes() const { return encodes_; }
    std::uint64_t last_size() const { return last_size_; }
    std::uint64_t max_bytes() const { return max_bytes_; }

  private:
    const Codec& codec_;
    WriterOptions options_;
    const Raster& raster_;
    std::uint64_t max_bytes_;
    int encodes_ = 0;
    std::uint64_t last_size_ = 0;
};

// The first probe below a quality whose file took `size` bytes: sizes fall slower than
// the quality near the top, so the guess leans high (measured on photos; see bench/).
int guessed_quality(int floor, int first, std::uint64_t size, std::uint64_t max_bytes) {
    // Example: floor 40, first 90, a first file of 2,000,000 bytes against 500,000: ratio 0.25,
    // root 0.5, 49 × 0.5 = 24.5, lround gives 25, so the probe is 65.
    const double ratio = static_cast<double>(max_bytes) / static_cast<double>(size);
    return floor + static_cast<int>(std::lround((first - 1 - floor) * std::sqrt(ratio)));
}

// The highest quality from `floor` to `first` whose file fits, by a seeded bisection.
std::optional<FittedOutput> search_quality(Tries& tries, int floor, int first) {
    // The chosen quality itself is tried first; when it fits, there is no search and the quality
    // stays unchanged.
    std::optional<std::vector<std::uint8_t>> fitting = tries.at(first);
    if (fitting) return FittedOutput{.bytes = std::move(*fitting), .quality = first};
    int low = floor;
    int high = first - 1;
    std::optional<FittedOutput> best;
    int probe =
        std::clamp(guessed_quality(floor, first, tries.last_size(), tries.max_bytes()), low, high);
    // The cap counts the first try as well, so at most seven probes follow it; best holds the
    // highest quality that fitted so far.
    while (low <= high && tries.encodes() < kMaxQualityEncodes) {
        if (auto bytes = tries.at(probe)) {
            best = FittedOutput{.bytes = std::move(*bytes), .quality = probe};
            low = probe + 1;
        } else {
            high = probe - 1;
        }
        // After the seeded probe the search is a plain midpoint: with 40..89 open and 65 fitting,
        // low becomes 66 and the next probe is 77.
        probe = low + (high - low) / 2;
    }
    return best;
}

}  // namespace

FittedOutput fit_to_limit(const Codec& codec, const WriterOptions& options, const SizeLimit& limit,
                          const Raster& raster, const RedrawAt& redraw_at,
                          std::string_view shown_name) {
    const PixelSize target{raster.width(), raster.height()};
    const bool has_quality = reads(codec, kQualityOption);
    const int first = options.encode.quality;
    // The floor never lies above the first quality, so the search range is never reversed by a
    // user's high minimum.
    const int floor = std::min(limit.min_quality, first);
    Tries tries(codec, options, raster, limit.max_bytes);

    if (has_quality) {
        if (std::optional<FittedOutput> found = search_quality(tries, floor, first)) {
            found->size = target;
            found->encodes = tries.encodes();
            return std::move(*found);
        }
    }
    // The size steps encode at the floor for a codec with a quality; for any other codec the
    // options' own quality is passed on unchanged.
    const int stepped_quality = has_quality ? floor : first;
    if (!has_quality) {
        // A codec without a quality gets one try at the rule's size before any shrinking.
        if (auto bytes = tries.at(first))
            return {.bytes = std::move(*bytes), .size = target, .encodes = tries.encodes()};
    }
    PixelSize smallest = target;
    // Starts from the last try's size, so the error has a byte count even when the very first step
    // is already below the minimum side.
    std::uint64_t smallest_bytes = tries.last_size();
    double scale = 1.0;
    for (;;) {
        // The scale compounds: 0.9, 0.81, 0.729 … of the rule's size, so 4000x3000 becomes
        // 3600x2700, then 3240x2430.
        scale *= 0.9;
        const PixelSize size{static_cast<int>(std::lround(target.width * scale)),
                             static_cast<int>(std::lround(target.height * scale))};
        // Either side below the minimum ends the steps: 100x20 goes to 90x18 and 81x16, and the
        // next step (73x15) is never drawn.
        if (size.width < kMinFittedSide || size.height < kMinFittedSide) break;
        // The redraw comes before the encode because Tries encodes the raster it shares with
        // redraw_at.
        redraw_at(size);
        smallest = size;
        if (auto bytes = tries.at(stepped_quality)) {
            FittedOutput fitted{.bytes = std::move(*bytes), .size = size, .reduced = true};
            // The quality is only reported for a codec that reads one, so reduced_note names it
            // only then.
            if (has_quality) fitted.quality = stepped_quality;
            fitted.encodes = tries.encodes();
            return fitted;
        }
        smallest_bytes = tries.last_size();
    }
    std::string message = std::string(texts::kCannotFitHead) + "\"" + std::string(shown_name) +
                          "\"" + std::string(texts::kCannotFitWithin) +
                          limit_text(limit.max_bytes) + ": " + dimensions(smallest) + " pixels";
    if (has_quality) message += " at quality " + std::to_string(stepped_quality);
    message += " still take " + kilobytes(smallest_bytes);
    throw Error(message);
}

std::string limit_text(std::uint64_t bytes) {
    // Largest whole unit first: 2097152 gives "2 MB", 512000 gives "500 KB", 1000 gives "1000
    // bytes".
    if (bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + " MB";
    if (bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

std::string reduced_note(std::string_view shown_name, const FittedOutput& fitted,
                         std::uint64_t max_bytes) {
    std::string note = std::string(shown_name) + std::string(texts::kReducedTo) +
                       dimensions(fitted.size) + std::string(texts::kReducedPixels);
    // The quality part appears only when the fitted output has one.
    if (fitted.quality)
        note += std::string(texts::kReducedAtQuality) + std::to_string(*fitted.quality);
    return note + std::string(texts::kReducedToFit) + limit_text(max_bytes) +
           std::string(texts::kReducedWrittenOpen) + kilobytes(fitted.bytes.size()) +
           std::string(texts::kReducedWrittenClose);
}

}  // namespace pixmerle
