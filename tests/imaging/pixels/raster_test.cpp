/*
 * Checks Raster, a buffer of four bytes per pixel: it starts 100 x 100 and white, resizing keeps
 * the overlap at the top left and whitens new bytes, zero sides are allowed, fill_white whitens
 * everything, and sizes it refuses throw and leave the buffer as it was. A position-dependent
 * pattern painted before each change shows whether kept bytes stayed where they were.
 */
#include "imaging/pixels/raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/error.h"

namespace pixmerle {
namespace {

bool all_white(const Raster& raster) {
    const auto* begin = raster.data();
    // Reads stride times height bytes, so every byte of every row is checked.
    const auto* end = begin + raster.stride() * static_cast<std::size_t>(raster.height());
    return std::all_of(begin, end, [](std::uint8_t b) { return b == 255; });
}

// Marks every byte with a value that depends on its position, so a kept area can be
// told apart from a new white one and from a shifted copy.
void paint_pattern(Raster& raster) {
    for (int y = 0; y < raster.height(); ++y)
        for (std::size_t i = 0; i < raster.stride(); ++i)
            raster.row(y)[i] = static_cast<std::uint8_t>((y * 31 + static_cast<int>(i)) % 250);
}

// Same formula as paint_pattern; the modulo keeps values at 249 or below, so a kept byte never
// equals new white 255.
std::uint8_t pattern_at(int y, std::size_t i) {
    return static_cast<std::uint8_t>((y * 31 + static_cast<int>(i)) % 250);
}

TEST(Raster, StartsWhiteAtInitialSide) {
    Raster raster;
    EXPECT_EQ(raster.width(), 100);
    EXPECT_EQ(raster.height(), 100);
    // Stride is 100 pixels times 4 bytes.
    EXPECT_EQ(raster.stride(), 400u);
    EXPECT_FALSE(raster.empty());
    EXPECT_TRUE(all_white(raster));
}

TEST(Raster, ResizeKeepsSharedTopLeftAndWhitensTheRest) {
    struct Case {
        int w0, h0, w1, h1;
    };
    for (const Case c :
         {Case{10, 8, 15, 12}, Case{10, 8, 4, 3}, Case{10, 8, 20, 5}, Case{10, 8, 6, 9}}) {
        Raster raster;
        raster.set_size(c.w0, c.h0);
        paint_pattern(raster);
        raster.set_size(c.w1, c.h1);
        ASSERT_EQ(raster.width(), c.w1);
        ASSERT_EQ(raster.height(), c.h1);
        for (int y = 0; y < c.h1; ++y)
            for (std::size_t i = 0; i < raster.stride(); ++i) {
                // A byte is kept when it lay inside the old size; it is compared at the same row
                // and byte offset, so data shifted by a stride change would fail.
                const bool kept = y < c.h0 && i < static_cast<std::size_t>(c.w0) * 4;
                ASSERT_EQ(raster.row(y)[i], kept ? pattern_at(y, i) : 255)
                    << c.w0 << "x" << c.h0 << " -> " << c.w1 << "x" << c.h1 << " at y=" << y
                    << " byte " << i;
            }
    }
}

TEST(Raster, ZeroSidesAreValidAndGrowBackWhite) {
    Raster raster;
    paint_pattern(raster);
    // A zero width makes the raster empty while its height is kept.
    raster.set_size(0, 100);
    EXPECT_TRUE(raster.empty());
    EXPECT_EQ(raster.height(), 100);
    raster.set_size(3, 0);
    EXPECT_TRUE(raster.empty());
    raster.set_size(5, 4);
    EXPECT_TRUE(all_white(raster));
}

TEST(Raster, FillWhiteOverwritesEveryByte) {
    Raster raster;
    raster.set_size(7, 5);
    paint_pattern(raster);
    raster.fill_white();
    EXPECT_TRUE(all_white(raster));
}

TEST(Raster, RefusedSizesLeaveTheRasterUnchanged) {
    struct Case {
        int w, h;
    };
    // Negative sides, one pixel over 2^28, and a product that overflows 32 bits.
    for (const Case c :
         {Case{-1, 10}, Case{10, -1}, Case{16385, 16384}, Case{1 << 28, 2}, Case{65536, 65536}}) {
        Raster raster;
        raster.set_size(6, 4);
        paint_pattern(raster);
        try {
            // 16385 x 16384 is 2^28 + 16384 pixels; 65536 x 65536 is 2^32, which is 0 when wrapped
            // to 32 bits.
            raster.set_size(c.w, c.h);
            ADD_FAILURE() << "accepted " << c.w << "x" << c.h;
        } catch (const Error& error) {
            EXPECT_STREQ(error.what(), "Out of system resources");
        }
        // After the throw the old size and every painted byte must still be there.
        EXPECT_EQ(raster.width(), 6);
        EXPECT_EQ(raster.height(), 4);
        for (int y = 0; y < 4; ++y)
            for (std::size_t i = 0; i < raster.stride(); ++i)
                ASSERT_EQ(raster.row(y)[i], pattern_at(y, i));
    }
}

}  // namespace
}  // namespace pixmerle
