#include "codecs/gif/gif_animation_writer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "codecs/byte_order.h"
#include "codecs/gif/floyd_steinberg.h"
#include "codecs/gif/lzw_encoder.h"
#include "codecs/gif/nearest_colour.h"
#include "codecs/gif/octree_palette.h"
#include "codecs/gif/palette_fit.h"
#include "codecs/output_file.h"
#include "codecs/writer_texts.h"

namespace pixmerle {
namespace {

constexpr int kMaxSide = 65535;
// Leaves of a palette: with the padding black after them and the transparent index, a
// table holds at most 256 entries.
constexpr std::size_t kPaletteColours = 254;
constexpr std::uint8_t kScreenPacked = 0xF0;  // a global table, 8-bit colour; | size bits
constexpr std::uint8_t kLocalTable = 0x80;    // a local table, not interlaced; | size bits
constexpr std::uint8_t kNoLocalTable = 0x00;
constexpr std::uint8_t kLeaveInPlace = 1 << 2;        // disposal 1
constexpr std::uint8_t kClearToTransparent = 2 << 2;  // disposal 2: the rectangle cleared
constexpr std::uint8_t kHasTransparency = 1;
constexpr std::uint8_t kExtension = 0x21;
constexpr std::uint8_t kImageSeparator = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;

// A local table costs its bytes (3 a colour): it is taken when it serves the changed pixels
// measurably better than the global palette (its mean squared error a quarter lower, and
// lower by this much) and saves at least kTableByteWorth of their summed squared error a
// byte it costs.
constexpr double kWorthALocalTable = 2.0;
constexpr double kTableByteWorth = 100.0;

// Errors this small are not diffused: an area whose colours the palette nearly holds stays
// flat from frame to frame, which LZW stores in a fraction of the bytes (and the eye cannot
// tell); wider gaps between the palette's colours are still dithered.
constexpr int kKeptDitherError = 10;

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
};

// The least rectangle holding both; an empty one holds nothing.
std::optional<Rect> joined(const std::optional<Rect>& a, const std::optional<Rect>& b) {
    if (!a) return b;
    if (!b) return a;
    const int left = std::min(a->left, b->left), top = std::min(a->top, b->top);
    const int right = std::max(a->left + a->width, b->left + b->width);
    const int bottom = std::max(a->top + a->height, b->top + b->height);
    return Rect{left, top, right - left, bottom - top};
}

// Pixels as stored (shown_as_stored): a pixel is the same when all 4 bytes are.
bool same_pixel(const std::uint8_t* a, const std::uint8_t* b) { return std::memcmp(a, b, 4) == 0; }

// The smallest rectangle holding every pixel of `frame` that differs from `previous`.
std::optional<Rect> changed_rect(const Raster& frame, const Raster& previous) {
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
    if (bottom < 0) return std::nullopt;
    return Rect{left, top, right - left + 1, bottom - top + 1};
}

// The smallest rectangle holding every pixel shown in `shown` (as stored) that `next`
// (straight alpha) no longer shows.
std::optional<Rect> vanished_rect(const Raster& shown, const Raster& next) {
    int left = next.width(), right = -1, top = next.height(), bottom = -1;
    for (int y = 0; y < next.height(); ++y) {
        const std::uint8_t* before = shown.row(y);
        const std::uint8_t* now = next.row(y);
        for (int x = 0; x < next.width(); ++x) {
            if (before[4 * x + 3] == 0 || is_shown_in_gif(now[4 * x + 3])) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = y;
        }
    }
    if (bottom < 0) return std::nullopt;
    return Rect{left, top, right - left + 1, bottom - top + 1};
}

// A frame as the writer compares and maps it: with kept transparency, a pixel the GIF
// shows (is_shown_in_gif) keeps its colour at alpha 255 and any other becomes 0, 0, 0, 0,
// so that two pixels look the same exactly when their bytes are; without, as given (the
// fourth byte is 255 over white).
void store_as_shown(const Raster& frame, bool alpha, Raster& stored) {
    const std::size_t bytes = frame.stride() * static_cast<std::size_t>(frame.height());
    if (!alpha) {
        std::memcpy(stored.data(), frame.data(), bytes);
        return;
    }
    const std::uint8_t* in = frame.data();
    std::uint8_t* out = stored.data();
    for (std::size_t at = 0; at < bytes; at += 4) {
        const auto mask = static_cast<std::uint8_t>(is_shown_in_gif(in[at + 3]) ? 0xFF : 0);
        out[at] = in[at] & mask;
        out[at + 1] = in[at + 1] & mask;
        out[at + 2] = in[at + 2] & mask;
        out[at + 3] = mask;
    }
}

// A palette's colour table in the file: the least power of two entries (at least 4) that
// holds its colours, the padding black the search may choose, and the transparent index,
// which is the last entry. Its size also sets LZW's minimum code size.
struct Table {
    int bits = 2;
    std::uint8_t transparent = 3;
};

Table table_for(const LeafPalette& palette) {
    Table table;
    while ((1 << table.bits) < palette.used + 2) ++table.bits;
    table.transparent = static_cast<std::uint8_t>((1 << table.bits) - 1);
    return table;
}

void append_table(std::vector<std::uint8_t>& out, const LeafPalette& palette, const Table& table) {
    for (int i = 0; i < (1 << table.bits); ++i) {
        const Rgb& colour = palette.colours[static_cast<std::size_t>(i)];
        out.insert(out.end(), {colour.r, colour.g, colour.b});
    }
}

// Each frame is stored when the next one comes (or at finish): only then is it known
// whether that one hides pixels this one shows, which only clearing this frame's
// rectangle afterwards (disposal 2) can do; the rectangle then grows to hold them.
class GifAnimationWriter final : public AnimationWriter {
  public:
    GifAnimationWriter(const std::filesystem::path& output, const AnimationHeader& header,
                       bool alpha)
        : output_(output), header_(header), alpha_(alpha) {}

    void add(const Raster& frame, int delay_ms) override {
        if (started_) {
            store_pending(alpha_ ? vanished_rect(pending_, frame) : std::nullopt);
        } else {
            pending_.set_size(frame.width(), frame.height());
            base_.set_size(frame.width(), frame.height());
        }
        store_as_shown(frame, alpha_, pending_);
        if (!started_) start();
        started_ = true;
        pending_delay_ms_ = delay_ms;
    }

    WriteResult finish() override {
        store_pending(std::nullopt);
        output_.write(std::vector<std::uint8_t>{kTrailer});
        return output_.publish();
    }

  private:
    // Writes the pending frame over base_, its rectangle cleared afterwards when the next
    // frame hides pixels in `vanished`; base_ becomes what a viewer shows after it.
    void store_pending(const std::optional<Rect>& vanished) {
        bytes_.clear();
        const int disposal = vanished ? kClearToTransparent : kLeaveInPlace;
        Rect rect{0, 0, pending_.width(), pending_.height()};
        if (first_) {
            const std::optional<std::uint8_t> transparent =
                alpha_ ? std::optional(table_for(global_).transparent) : std::nullopt;
            append_control(pending_delay_ms_, disposal, transparent);
            append_frame(rect, global_, global_nearest_, false, false);
        } else {
            // A frame that changes nothing is still stored, for its delay.
            rect = joined(changed_rect(pending_, base_), vanished).value_or(Rect{0, 0, 1, 1});
            gather(rect);
            append_changes(rect, disposal);
        }
        output_.write(bytes_);
        first_ = false;
        std::swap(pending_, base_);
        if (vanished)
            for (int y = rect.top; y < rect.top + rect.height; ++y)
                std::memset(base_.row(y) + 4 * rect.left, 0,
                            4 * static_cast<std::size_t>(rect.width));
    }

    // The changed pixels of `rect`, with a local table where it serves them better.
    void append_changes(const Rect& rect, int disposal) {
        // Unrefined: a frame's own rounds would cost more than its few colours gain.
        const LeafPalette local = fitted_palette({changed_}, kPaletteColours, 0);
        NearestColour local_nearest(local);
        const double global_error = palette_error(global_nearest_, global_, {changed_});
        const double local_error = palette_error(local_nearest, local, {changed_});
        const double saved =
            (global_error - local_error) * static_cast<double>(changed_.size() / 4);
        const double table_bytes = 3.0 * (1 << table_for(local).bits);
        if (global_error > local_error * 1.25 + kWorthALocalTable &&
            saved >= kTableByteWorth * table_bytes) {
            append_control(pending_delay_ms_, disposal, table_for(local).transparent);
            append_frame(rect, local, local_nearest, true, true);
            return;
        }
        append_control(pending_delay_ms_, disposal, table_for(global_).transparent);
        append_frame(rect, global_, global_nearest_, false, true);
    }

    // The header, the global table of the first frame's palette (the frame is pending_),
    // the loop count.
    void start() {
        const std::span<const std::uint8_t> first{
            pending_.data(), pending_.stride() * static_cast<std::size_t>(pending_.height())};
        global_ = fitted_palette({first, alpha_}, kPaletteColours);
        global_nearest_ = NearestColour(global_);
        bytes_.insert(bytes_.end(), {'G', 'I', 'F', '8', '9', 'a'});
        append_le16(bytes_, static_cast<std::uint32_t>(pending_.width()));
        append_le16(bytes_, static_cast<std::uint32_t>(pending_.height()));
        const Table table = table_for(global_);
        bytes_.insert(bytes_.end(),
                      {static_cast<std::uint8_t>(kScreenPacked | (table.bits - 1)), 0, 0});
        append_table(bytes_, global_, table);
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
        output_.write(bytes_);
    }

    // The graphic control extension: the delay, what becomes of the frame afterwards, and
    // the index that leaves the pixel below it showing, if any.
    void append_control(int delay_ms, int disposal, std::optional<std::uint8_t> transparent) {
        const int centiseconds = std::clamp((delay_ms + 5) / 10, 0, 65535);
        bytes_.insert(bytes_.end(),
                      {kExtension, 0xF9, 4,
                       static_cast<std::uint8_t>(disposal | (transparent ? kHasTransparency : 0))});
        append_le16(bytes_, static_cast<std::uint32_t>(centiseconds));
        bytes_.insert(bytes_.end(), {transparent.value_or(0), 0});
    }

    // The pixels of `rect` that differ from what is shown before the pending frame, packed.
    void gather(const Rect& rect) {
        changed_.clear();
        for (int y = rect.top; y < rect.top + rect.height; ++y) {
            const std::uint8_t* now = pending_.row(y) + 4 * rect.left;
            const std::uint8_t* before = base_.row(y) + 4 * rect.left;
            for (int x = 0; x < rect.width; ++x, now += 4, before += 4)
                if (!same_pixel(now, before)) changed_.insert(changed_.end(), now, now + 4);
        }
    }

    // The pending frame's `rect`: with `unchanged_transparent`, the pixels a viewer already
    // shows take the transparent index; with kept transparency, so do the hidden ones.
    void append_frame(const Rect& rect, const LeafPalette& palette, NearestColour& nearest,
                      bool local_table, bool unchanged_transparent) {
        bytes_.push_back(kImageSeparator);
        append_le16(bytes_, static_cast<std::uint32_t>(rect.left));
        append_le16(bytes_, static_cast<std::uint32_t>(rect.top));
        append_le16(bytes_, static_cast<std::uint32_t>(rect.width));
        append_le16(bytes_, static_cast<std::uint32_t>(rect.height));
        const Table table = table_for(palette);
        bytes_.push_back(local_table ? static_cast<std::uint8_t>(kLocalTable | (table.bits - 1))
                                     : kNoLocalTable);
        if (local_table) append_table(bytes_, palette, table);

        FloydSteinbergDither dither(palette, nearest, rect.width, kKeptDitherError);
        LzwEncoder lzw(bytes_, table.bits);
        indices_.resize(static_cast<std::size_t>(rect.width));
        for (int y = rect.top; y < rect.top + rect.height; ++y) {
            const std::uint8_t* now = pending_.row(y) + 4 * rect.left;
            if (alpha_) {
                dither.map_row_with_transparency(now, indices_.data(), table.transparent);
            } else {
                dither.map_row(now, indices_.data());
            }
            if (unchanged_transparent) {
                const std::uint8_t* before = base_.row(y) + 4 * rect.left;
                for (int x = 0; x < rect.width; ++x)
                    if (same_pixel(now + 4 * x, before + 4 * x))
                        indices_[static_cast<std::size_t>(x)] = table.transparent;
            }
            lzw.add(indices_);
        }
        lzw.finish();
    }

    OutputFile output_;
    AnimationHeader header_;
    bool alpha_;  // the frames' fourth byte is straight alpha to keep
    LeafPalette global_;
    NearestColour global_nearest_{global_};
    bool started_ = false;
    bool first_ = true;  // the pending frame is the first
    Raster pending_;     // the frame to store next, as shown (store_as_shown)
    int pending_delay_ms_ = 0;
    Raster base_;                        // what a viewer shows before the pending frame
    std::vector<std::uint8_t> bytes_;    // the frame being stored
    std::vector<std::uint8_t> changed_;  // its changed pixels, packed
    std::vector<std::uint8_t> indices_;
};

}  // namespace

std::unique_ptr<AnimationWriter> start_gif_animation(const std::filesystem::path& output,
                                                     const AnimationHeader& header, bool alpha) {
    if (header.width > kMaxSide || header.height > kMaxSide)
        throw Error(std::string(writer_texts::kGifTooLarge));
    return std::make_unique<GifAnimationWriter>(output, header, alpha);
}

}  // namespace pixmerle
