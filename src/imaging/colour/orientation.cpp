#include "imaging/colour/orientation.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

namespace pixmerle {
namespace {

// Where shown pixel (x, y) comes from: origin + x * step_x + y * step_y, in pixels of
// the stored raster.
struct SourceWalk {
    std::ptrdiff_t origin;
    std::ptrdiff_t step_x;
    std::ptrdiff_t step_y;
};

SourceWalk walk_for(Orientation orientation, std::ptrdiff_t w, std::ptrdiff_t h) {
    const std::ptrdiff_t last_row = (h - 1) * w;
    switch (orientation) {
        case Orientation::Upright:
            return {0, 1, w};
        case Orientation::MirrorX:
            return {w - 1, -1, w};
        case Orientation::Rotate180:
            return {last_row + w - 1, -1, -w};
        case Orientation::MirrorY:
            return {last_row, 1, -w};
        case Orientation::Transpose:
            return {0, w, 1};
        case Orientation::RotateRight:
            return {last_row, -w, 1};
        case Orientation::Transverse:
            return {last_row + w - 1, -w, -1};
        case Orientation::RotateLeft:
            return {w - 1, w, -1};
    }
    return {0, 1, w};
}

// Where a shown pixel comes from, as a signed permutation of the centred coordinates:
// stored x = xx * x + xy * y, stored y = yx * x + yy * y (walk_for's steps, by sign).
struct Turn {
    int xx, xy, yx, yy;
    constexpr bool operator==(const Turn&) const = default;
};

// Indexed by the orientation's value less one.
constexpr Turn kTurns[] = {
    {1, 0, 0, 1},   {-1, 0, 0, 1}, {-1, 0, 0, -1}, {1, 0, 0, -1},
    {0, 1, 1, 0},   {0, 1, -1, 0}, {0, -1, -1, 0}, {0, -1, 1, 0},
};

constexpr Turn matrix_of(Orientation orientation) {
    return kTurns[static_cast<int>(orientation) - 1];
}

// `outer` then `inner`: where the pixel `inner` fetches from lies where `outer` fetches it.
constexpr Turn composed(Turn outer, Turn inner) {
    return {outer.xx * inner.xx + outer.xy * inner.yx, outer.xx * inner.xy + outer.xy * inner.yy,
            outer.yx * inner.xx + outer.yy * inner.yx, outer.yx * inner.xy + outer.yy * inner.yy};
}

// Tiles keep the strided reads of a quarter turn within a few cache lines per row.
constexpr int kTile = 32;

constexpr std::ptrdiff_t kPixel = 4;

void copy_oriented(const std::uint8_t* source, SourceWalk walk, std::uint8_t* target, int width,
                   int height) {
    for (int ty = 0; ty < height; ty += kTile) {
        const int y_end = std::min(height, ty + kTile);
        for (int tx = 0; tx < width; tx += kTile) {
            const int x_end = std::min(width, tx + kTile);
            for (int y = ty; y < y_end; ++y) {
                std::uint8_t* out = target + static_cast<std::ptrdiff_t>(y) * width * kPixel;
                const std::uint8_t* in = source + (walk.origin + y * walk.step_y) * kPixel;
                for (int x = tx; x < x_end; ++x)
                    std::memcpy(out + x * kPixel, in + x * walk.step_x * kPixel, kPixel);
            }
        }
    }
}

// The span of `length` from `start` seen from the other end of an axis of `size`.
double from_other_end(double start, double length, int size) { return size - start - length; }

}  // namespace

Orientation followed_by(Orientation first, Orientation second) {
    const Turn both = composed(matrix_of(first), matrix_of(second));
    int value = 1;
    while (kTurns[value - 1] != both) ++value;  // the eight are closed under composition
    return static_cast<Orientation>(value);
}

SourceWindow stored_window(const SourceWindow& shown_window, PixelSize shown,
                           Orientation orientation) {
    const auto [x, y, w, h] = shown_window;
    const double mirrored_x = from_other_end(x, w, shown.width);
    const double mirrored_y = from_other_end(y, h, shown.height);
    switch (orientation) {
        case Orientation::Upright:
            return shown_window;
        case Orientation::MirrorX:
            return {mirrored_x, y, w, h};
        case Orientation::Rotate180:
            return {mirrored_x, mirrored_y, w, h};
        case Orientation::MirrorY:
            return {x, mirrored_y, w, h};
        case Orientation::Transpose:
            return {y, x, h, w};
        case Orientation::RotateRight:
            return {y, mirrored_x, h, w};
        case Orientation::Transverse:
            return {mirrored_y, mirrored_x, h, w};
        case Orientation::RotateLeft:
            return {mirrored_y, x, h, w};
    }
    return shown_window;
}

void orient_into(const Raster& stored, Orientation orientation, Raster& upright) {
    const PixelSize shown = oriented_size(stored.width(), stored.height(), orientation);
    upright.set_size(shown.width, shown.height);
    if (upright.empty()) return;
    copy_oriented(stored.data(), walk_for(orientation, stored.width(), stored.height()),
                  upright.data(), shown.width, shown.height);
}

void orient_raster(Raster& raster, Orientation orientation) {
    if (orientation == Orientation::Upright || raster.empty()) return;
    Raster upright;
    orient_into(raster, orientation, upright);
    std::swap(raster, upright);
}

}  // namespace pixmerle
