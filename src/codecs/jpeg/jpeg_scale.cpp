/*
 * Picks the libjpeg DCT scale for a shrink by trying denominators 8, 4 and 2 in turn, falling back
 * to 1.
 */
#include "codecs/jpeg/jpeg_scale.h"

#include <cstdint>
#include <initializer_list>

namespace pixmerle {

int jpeg_scale_denominator(int width, int height, int target_width, int target_height) {
    if (target_width <= 0 || target_height <= 0) return 1;
    const auto keeps_margin = [](int side, int target, int denominator) {
        // The 64-bit sums avoid overflow near INT_MAX. Example: 4000x3000 to 500x375 fails at /8
        // (500<1000) and gives 4 (1000x750).
        const std::int64_t scaled = (std::int64_t{side} + denominator - 1) / denominator;
        return scaled >= 2 * std::int64_t{target};
    };
    for (const int denominator : {8, 4, 2})
        if (keeps_margin(width, target_width, denominator) &&
            keeps_margin(height, target_height, denominator))
            return denominator;
    return 1;
}

}  // namespace pixmerle
