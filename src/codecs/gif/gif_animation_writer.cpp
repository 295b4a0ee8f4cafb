#include "codecs/gif/gif_animation_writer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/error.h"
#include "codecs/byte_order.h"
#include "codecs/gif/floyd_steinberg.h"
#include "codecs/gif/lzw_encoder.h"
#include "codecs/gif/nearest_colour.h"
#include "codecs/gif/octree_palette.h"
#include "codecs/output_file.h"
#include "codecs/writer_texts.h"

namespace pixmerle {
namespace {

constexpr int kMaxSide = 65535;
// Leaves of a palette: the padding black after them keeps index 255 out of every search.
constexpr std::size_t kPaletteColours = 254;
constexpr std::uint8_t kTransparentIndex = 255;
constexpr std::uint8_t kScreenPacked = 0xF7;  // global table of 256 entries, 8-bit colour
constexpr std::uint8_t kLocalTable = 0x87;    // local table of 256 entries, not interlaced
constexpr std::uint8_t kNoLocalTable = 0x00;
constexpr std::uint8_t kLeaveInPlace = 1 << 2;  // disposal 1
constexpr std::uint8_t kHasTransparency = 1;
constexpr std::uint8_t kExtension = 0x21;
constexpr std::uint8_t kImageSeparator = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;

// A local table costs its 768 bytes: it is taken when the global palette's mean squared
// error over the changed pixels exceeds the local one's by a quarter and by this much.
constexpr double kWorthALocalTable = 2.0;

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
};

bool same_pixel(const std::uint8_t* a, const std::uint8_t* b) { return std::memcmp(a, b, 3) == 0; }

// The smallest rectangle holding every pixel of `frame` that differs from `previous`;
// 1 x 1 at the origin when none does (the frame is still stored, for its delay).
Rect changed_rect(const Raster& frame, const Raster& previous) {
    int left = frame.width(), right = -1, top = frame.height(), bottom = -1;
    for (int y = 0; y < frame.height(); ++y) {
        const std::uint8_t* now = frame.row(y);
        const std::uint8_t* before = previous.row(y);
        if (std::memcmp(now, before, frame.stride()) == 0) continue;
        top = std::min(top, y);
        bottom = y;
        int x = 0;
        while (same_pixel(now + 4 * x, before + 4 * x)) ++x;
        left = std::min(left, x);
        int last = frame.width() - 1;
        while (same_pixel(now + 4 * last, before + 4 * last)) --last;
        right = std::max(right, last);
    }
    if (bottom < 0) return {0, 0, 1, 1};
    return {left, top, right - left + 1, bottom - top + 1};
}

double mean_squared_error(NearestColour& nearest, const LeafPalette& palette,
                          std::span<const std::uint8_t> bgrx) {
    double sum = 0;
    for (std::size_t at = 0; at + 4 <= bgrx.size(); at += 4) {
        const std::uint8_t* p = bgrx.data() + at;
        const Rgb& c = palette.colours[nearest.index_of(p[2], p[1], p[0])];
        const int dr = p[2] - c.r, dg = p[1] - c.g, db = p[0] - c.b;
        sum += dr * dr + dg * dg + db * db;
    }
    return bgrx.empty() ? 0 : sum / static_cast<double>(bgrx.size() / 4);
}

void append_table(std::vector<std::uint8_t>& out, const LeafPalette& palette) {
    for (const Rgb& colour : palette.colours) out.insert(out.end(), {colour.r, colour.g, colour.b});
}

class GifAnimationWriter final : public AnimationWriter {
  public:
    GifAnimationWriter(const std::filesystem::path& output, const AnimationHeader& header)
        : output_(output), header_(header) {}

    void add(const Raster& frame, int delay_ms) override {
        bytes_.clear();
        if (!started_) {
            start(frame);
            started_ = true;
            append_control(delay_ms, false);
            append_frame(frame, {0, 0, frame.width(), frame.height()}, global_, global_nearest_,
                         false, false);
        } else {
            const Rect rect = changed_rect(frame, previous_);
            gather(frame, rect);
            append_control(delay_ms, true);
            append_changes(frame, rect);
        }
        std::memcpy(previous_.data(), frame.data(),
                    frame.stride() * static_cast<std::size_t>(frame.height()));
        output_.write(bytes_);
    }

    WriteResult finish() override {
        output_.write(std::vector<std::uint8_t>{kTrailer});
        return output_.publish();
    }

  private:
    // The changed pixels of `rect`, with a local table where it serves them better.
    void append_changes(const Raster& frame, const Rect& rect) {
        const LeafPalette local = octree_palette(changed_, kPaletteColours);
        NearestColour local_nearest(local);
        const double global_error = mean_squared_error(global_nearest_, global_, changed_);
        const double local_error = mean_squared_error(local_nearest, local, changed_);
        if (global_error > local_error * 1.25 + kWorthALocalTable) {
            append_frame(frame, rect, local, local_nearest, true, true);
            return;
        }
        append_frame(frame, rect, global_, global_nearest_, false, true);
    }

    // The header, the global table of the first frame's palette, the loop count.
    void start(const Raster& first) {
        global_ = octree_palette(
            {first.data(), first.stride() * static_cast<std::size_t>(first.height())},
            kPaletteColours);
        global_nearest_ = NearestColour(global_);
        previous_.set_size(first.width(), first.height());
        bytes_.insert(bytes_.end(), {'G', 'I', 'F', '8', '9', 'a'});
        append_le16(bytes_, static_cast<std::uint32_t>(first.width()));
        append_le16(bytes_, static_cast<std::uint32_t>(first.height()));
        bytes_.insert(bytes_.end(), {kScreenPacked, 0, 0});
        append_table(bytes_, global_);
        // Played once, the file needs no loop extension; its count is the repeats.
        if (header_.plays != 1) {
            bytes_.insert(bytes_.end(), {kExtension, 0xFF, 11});
            for (const char c : std::string_view("NETSCAPE2.0"))
                bytes_.push_back(static_cast<std::uint8_t>(c));
            bytes_.insert(bytes_.end(), {3, 1});
            const int repeats = header_.plays == 0 ? 0 : std::min(header_.plays - 1, 65535);
            append_le16(bytes_, static_cast<std::uint32_t>(repeats));
            bytes_.push_back(0);
        }
    }

    void append_control(int delay_ms, bool transparent) {
        const int centiseconds = std::clamp((delay_ms + 5) / 10, 0, 65535);
        bytes_.insert(
            bytes_.end(),
            {kExtension, 0xF9, 4,
             static_cast<std::uint8_t>(kLeaveInPlace | (transparent ? kHasTransparency : 0))});
        append_le16(bytes_, static_cast<std::uint32_t>(centiseconds));
        bytes_.insert(bytes_.end(), {transparent ? kTransparentIndex : std::uint8_t{0}, 0});
    }

    // The pixels of `rect` that differ from the previous frame, packed.
    void gather(const Raster& frame, const Rect& rect) {
        changed_.clear();
        for (int y = rect.top; y < rect.top + rect.height; ++y) {
            const std::uint8_t* now = frame.row(y) + 4 * rect.left;
            const std::uint8_t* before = previous_.row(y) + 4 * rect.left;
            for (int x = 0; x < rect.width; ++x, now += 4, before += 4)
                if (!same_pixel(now, before)) changed_.insert(changed_.end(), now, now + 4);
        }
    }

    void append_frame(const Raster& frame, const Rect& rect, const LeafPalette& palette,
                      NearestColour& nearest, bool local_table, bool unchanged_transparent) {
        bytes_.push_back(kImageSeparator);
        append_le16(bytes_, static_cast<std::uint32_t>(rect.left));
        append_le16(bytes_, static_cast<std::uint32_t>(rect.top));
        append_le16(bytes_, static_cast<std::uint32_t>(rect.width));
        append_le16(bytes_, static_cast<std::uint32_t>(rect.height));
        bytes_.push_back(local_table ? kLocalTable : kNoLocalTable);
        if (local_table) append_table(bytes_, palette);

        FloydSteinbergDither dither(palette, nearest, rect.width);
        LzwEncoder lzw(bytes_);
        indices_.resize(static_cast<std::size_t>(rect.width));
        for (int y = rect.top; y < rect.top + rect.height; ++y) {
            const std::uint8_t* now = frame.row(y) + 4 * rect.left;
            dither.map_row(now, indices_.data());
            if (unchanged_transparent) {
                const std::uint8_t* before = previous_.row(y) + 4 * rect.left;
                for (int x = 0; x < rect.width; ++x)
                    if (same_pixel(now + 4 * x, before + 4 * x))
                        indices_[static_cast<std::size_t>(x)] = kTransparentIndex;
            }
            lzw.add(indices_);
        }
        lzw.finish();
    }

    OutputFile output_;
    AnimationHeader header_;
    LeafPalette global_;
    NearestColour global_nearest_{global_};
    bool started_ = false;
    Raster previous_;                    // the frame before, as given
    std::vector<std::uint8_t> bytes_;    // the frame being stored
    std::vector<std::uint8_t> changed_;  // its changed pixels, packed
    std::vector<std::uint8_t> indices_;
};

}  // namespace

std::unique_ptr<AnimationWriter> start_gif_animation(const std::filesystem::path& output,
                                                     const AnimationHeader& header) {
    if (header.width > kMaxSide || header.height > kMaxSide)
        throw Error(std::string(writer_texts::kGifTooLarge));
    return std::make_unique<GifAnimationWriter>(output, header);
}

}  // namespace pixmerle
