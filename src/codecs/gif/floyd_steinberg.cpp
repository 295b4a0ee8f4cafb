/*
 * Holds two rows of carried error and swaps them after each row, so one dither object serves a
 * whole image whose rows come in order, and flips the scan direction at the same time. Both public
 * mappers share one template; the transparency one first skips the pixels the GIF does not show.
 */
#include "codecs/gif/floyd_steinberg.h"

#include <algorithm>
#include <cstdlib>

namespace pixmerle {

FloydSteinbergDither::FloydSteinbergDither(const LeafPalette& palette, NearestColour& nearest,
                                           int width, int kept_error)
    : palette_(palette),
      nearest_(nearest),
      width_(width),
      kept_error_(kept_error),
      this_row_(3 * (static_cast<std::size_t>(width) + 2), 0),
      next_row_(this_row_.size(), 0) {}

void FloydSteinbergDither::map_row(const std::uint8_t* bgrx, std::uint8_t* indices) {
    map<false>(bgrx, indices, 0);
}

void FloydSteinbergDither::map_row_with_transparency(const std::uint8_t* bgra,
                                                     std::uint8_t* indices,
                                                     std::uint8_t transparent) {
    map<true>(bgra, indices, transparent);
}

template <bool with_transparency>
void FloydSteinbergDither::map(const std::uint8_t* bgrx, std::uint8_t* indices,
                               std::uint8_t transparent) {
    const int step = left_to_right_ ? 1 : -1;
    // The offset of one pixel (3 ints) in the scan direction, so the same four pushes below serve
    // both directions.
    const std::ptrdiff_t ahead = 3 * step;
    int x = left_to_right_ ? 0 : width_ - 1;
    for (int done = 0; done < width_; ++done, x += step) {
        const std::uint8_t* pixel = bgrx + 4 * static_cast<std::ptrdiff_t>(x);
        // The +1 steps over the spare pixel at the left end.
        int* carried = this_row_.data() + 3 * (static_cast<std::ptrdiff_t>(x) + 1);
        int* below = next_row_.data() + 3 * (static_cast<std::ptrdiff_t>(x) + 1);
        if constexpr (with_transparency) {
            if (!is_shown_in_gif(pixel[3])) {
                indices[x] = transparent;
                continue;
            }
        }
        // Bytes come as B, G, R, so value is R, G, B. For example, an error of 24 pushed ahead is
        // stored as 168, and (168 + 8) >> 4 adds 11, which is 10.5 rounded.
        const int value[3] = {
            std::clamp(pixel[2] + ((carried[0] + 8) >> 4), 0, 255),
            std::clamp(pixel[1] + ((carried[1] + 8) >> 4), 0, 255),
            std::clamp(pixel[0] + ((carried[2] + 8) >> 4), 0, 255),
        };
        const std::uint8_t index = nearest_.index_of(value[0], value[1], value[2]);
        indices[x] = index;
        const Rgb& chosen = palette_.colours[index];
        int error[3] = {value[0] - chosen.r, value[1] - chosen.g, value[2] - chosen.b};
        if (std::abs(error[0]) <= kept_error_ && std::abs(error[1]) <= kept_error_ &&
            std::abs(error[2]) <= kept_error_)
            error[0] = error[1] = error[2] = 0;
        for (int c = 0; c < 3; ++c) {
            carried[ahead + c] += 7 * error[c];
            below[-ahead + c] += 3 * error[c];
            below[c] += 5 * error[c];
            below[ahead + c] += error[c];
        }
    }
    // The next row's errors become this row's, and the spent buffer is zeroed to collect the
    // following row's.
    this_row_.swap(next_row_);
    std::fill(next_row_.begin(), next_row_.end(), 0);
    left_to_right_ = !left_to_right_;
}

}  // namespace pixmerle
