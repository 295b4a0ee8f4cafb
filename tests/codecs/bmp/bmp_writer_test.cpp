/*
 * Checks that BMPSaveToFile writes a 54-byte header followed by 32-bit pixels, stored bottom row
 * first with the fourth byte forced to 255. One case is a tiny raster checked byte by byte, and
 * another is a raster tall enough to span several row batches. A raster with zero width still
 * yields a file, but an empty one rather than a header-only one.
 */
#include "codecs/bmp/bmp_writer.h"

#include <gtest/gtest.h>

#include <vector>

#include "batch/sample_files.h"
#include "codecs/writer_fixtures.h"

namespace pixmerle {
namespace {

using namespace testing_files;
using testing::ScratchFolder;
using testing_rasters::Bgrx;

TEST(BmpWriter, SmallRasterGivesExactHeadersAndBottomUpOpaquePixels) {
    ScratchFolder folder;
    // Pixel (x, y) gets B = 10x, G = 100 + y, R = 7 and a fourth byte of x, so x = 2, y = 1 gives
    // 20, 101, 7, 2; the fourth byte is expected back as 255, not x.
    const Raster raster = testing_rasters::raster_of(3, 2, [](int x, int y) {
        return Bgrx{static_cast<std::uint8_t>(10 * x), static_cast<std::uint8_t>(100 + y), 7,
                    static_cast<std::uint8_t>(x)};
    });
    ASSERT_EQ(BMPSaveToFile(raster, folder / "out.bmp"), WriteResult::Written);
    const Bytes file = read_bytes(folder / "out.bmp");

    // 78 = 54 header bytes + 3 × 2 pixels × 4 bytes (the 24-byte image size in the header).
    ASSERT_EQ(file.size(), 78u);
    // File size 78, pixels at 54; width 3, height +2, 32 bits, image size 24.
    const Bytes headers = {'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0,  0,
                           3,   0,   0,  0, 2, 0, 0, 0, 1, 0, 32, 0, 0, 0, 0,  0, 24, 0,
                           0,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0,  0};
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 54), headers);
    // The bottom raster row (y = 1, G = 101) comes first in the file, then y = 0 (G = 100).
    EXPECT_EQ(Bytes(file.begin() + 54, file.end()),
              (Bytes{0, 101, 7, 255, 10, 101, 7, 255, 20, 101, 7, 255,  //
                     0, 100, 7, 255, 10, 100, 7, 255, 20, 100, 7, 255}));
}

// Rows are written in batches: a raster taller than one batch must still come out whole.
TEST(BmpWriter, LargeRasterIsWrittenWholeInOrder) {
    ScratchFolder folder;
    const int width = 300, height = 700;
    const Raster raster = testing_rasters::noise_raster(width, height, 12);
    ASSERT_EQ(BMPSaveToFile(raster, folder / "out.bmp"), WriteResult::Written);
    const Bytes file = read_bytes(folder / "out.bmp");
    ASSERT_EQ(file.size(), 54u + 4u * width * height);
    EXPECT_EQ(little_endian_at(file, 2), file.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Raster row y lands at file row height - 1 - y, so y = 0 sits at row 699, byte 54 +
            // 699 × 300 × 4.
            const std::size_t at = 54 + (static_cast<std::size_t>(height - 1 - y) * width + x) * 4;
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(file[at + c], raster.row(y)[4 * x + c]) << x << "," << y;
            ASSERT_EQ(file[at + 3], 255);
        }
}

TEST(BmpWriter, RasterWithoutPixelsGivesAnEmptyFile) {
    ScratchFolder folder;
    Raster raster;
    // Width 0 with height 4 holds no pixels; the writer still reports Written and must leave a
    // zero-byte file.
    raster.set_size(0, 4);
    ASSERT_EQ(BMPSaveToFile(raster, folder / "out.bmp"), WriteResult::Written);
    ASSERT_TRUE(std::filesystem::exists(folder / "out.bmp"));
    EXPECT_EQ(std::filesystem::file_size(folder / "out.bmp"), 0u);
}

}  // namespace
}  // namespace pixmerle
