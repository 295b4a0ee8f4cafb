// The stored form of kept GIF animations, read back by giflib: each later frame is only
// the rectangle that changed, its unchanged pixels transparent, tables sized to their
// colours, a local table where the global one would lose a frame's colours, and with kept
// transparency the clearing that hides pixels again.
#include "codecs/gif/gif_animation_writer.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <memory>

#include "base/error.h"
#include "batch/sample_files.h"

namespace pixmerle {
namespace {

using testing::ScratchFolder;

struct GifCloser {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};

std::unique_ptr<GifFileType, GifCloser> slurped(const std::filesystem::path& file) {
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpenFileName(file.c_str(), &error));
    if (!gif || DGifSlurp(gif.get()) != GIF_OK) return nullptr;
    return gif;
}

Raster filled(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    Raster raster;
    raster.set_size(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = raster.row(y) + 4 * x;
            p[0] = b, p[1] = g, p[2] = r, p[3] = 255;
        }
    return raster;
}

void paint(Raster& raster, int left, int top, int width, int height, std::uint8_t r) {
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x) raster.row(y)[4 * x + 2] = r;
}

TEST(GifAnimationWriter, LaterFramesStoreTheChangedRectangleWithTheRestTransparent) {
    ScratchFolder scratch;
    Raster frame = filled(40, 30, 0, 0, 200);
    const auto writer = start_gif_animation(scratch / "a.gif", {40, 30, 3, 0});
    writer->add(frame, 100);
    paint(frame, 10, 5, 6, 4, 250);   // a magenta patch: blue stays, red is new
    frame.row(20)[4 * 30 + 2] = 250;  // and one pixel far from it
    writer->add(frame, 20);
    writer->add(frame, 0);  // nothing changed: one transparent pixel for its delay
    ASSERT_EQ(writer->finish(), WriteResult::Written);

    const auto gif = slurped(scratch / "a.gif");
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(gif->ImageCount, 3);
    // Two colours (blue and the padding black) and the transparent index: a table of 4.
    EXPECT_EQ(gif->SColorMap->ColorCount, 4);
    const SavedImage& changed = gif->SavedImages[1];
    EXPECT_EQ(changed.ImageDesc.Left, 10);
    EXPECT_EQ(changed.ImageDesc.Top, 5);
    EXPECT_EQ(changed.ImageDesc.Width, 21);
    EXPECT_EQ(changed.ImageDesc.Height, 16);
    GraphicsControlBlock control;
    ASSERT_EQ(DGifSavedExtensionToGCB(gif.get(), 1, &control), GIF_OK);
    EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT);
    EXPECT_EQ(control.DelayTime, 2);
    const ColorMapObject* map = changed.ImageDesc.ColorMap;
    ASSERT_NE(map, nullptr);  // magenta is far from every global colour: a local table
    const int width = changed.ImageDesc.Width;
    const auto index_at = [&](int x, int y) { return changed.RasterBits[y * width + x]; };
    EXPECT_EQ(index_at(0, 15), control.TransparentColor);
    EXPECT_EQ(index_at(width - 1, 0), control.TransparentColor);  // beside the patch
    EXPECT_EQ(map->Colors[index_at(2, 2)].Red, 250);
    EXPECT_EQ(map->Colors[index_at(width - 1, 15)].Red, 250);

    const SavedImage& same = gif->SavedImages[2];
    EXPECT_EQ(same.ImageDesc.Width * same.ImageDesc.Height, 1);
    ASSERT_EQ(DGifSavedExtensionToGCB(gif.get(), 2, &control), GIF_OK);
    EXPECT_EQ(same.RasterBits[0], control.TransparentColor);
    EXPECT_EQ(control.DelayTime, 0);
}

// A local table is worth its bytes only where it saves enough error: four pixels a little
// off the global colour keep the global table.
TEST(GifAnimationWriter, FewPixelsNearTheGlobalColoursTakeNoLocalTable) {
    ScratchFolder scratch;
    Raster frame = filled(40, 30, 0, 0, 200);
    const auto writer = start_gif_animation(scratch / "a.gif", {40, 30, 2, 0});
    writer->add(frame, 10);
    for (int y = 10; y < 12; ++y)
        for (int x = 10; x < 12; ++x) frame.row(y)[4 * x] = 215;
    writer->add(frame, 10);
    ASSERT_EQ(writer->finish(), WriteResult::Written);
    const auto gif = slurped(scratch / "a.gif");
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(gif->ImageCount, 2);
    const SavedImage& changed = gif->SavedImages[1];
    EXPECT_EQ(changed.ImageDesc.Width * changed.ImageDesc.Height, 4);
    EXPECT_EQ(changed.ImageDesc.ColorMap, nullptr);
}

// Straight alpha: a pixel the next frame hides can only go by clearing the frame before
// (disposal 2), whose rectangle grows to hold it; the next frame draws again what stays.
TEST(GifAnimationWriter, KeptTransparencyClearsTheFrameBeforeOneThatHidesItsPixels) {
    ScratchFolder scratch;
    Raster frame = filled(40, 30, 0, 0, 200);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) frame.row(y)[4 * x + 3] = x == 2 && y == 2 ? 255 : 0;
    const auto writer = start_gif_animation(scratch / "a.gif", {40, 30, 3, 0}, true);
    writer->add(frame, 10);           // one shown pixel at (2, 2)
    frame.row(20)[4 * 30 + 3] = 200;  // and one more at (30, 20)
    writer->add(frame, 10);
    frame.row(2)[4 * 2 + 3] = 100;  // the first no longer covers half of its area
    writer->add(frame, 10);
    ASSERT_EQ(writer->finish(), WriteResult::Written);

    const auto gif = slurped(scratch / "a.gif");
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(gif->ImageCount, 3);
    GraphicsControlBlock control[3];
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(DGifSavedExtensionToGCB(gif.get(), i, &control[i]), GIF_OK);
        EXPECT_NE(control[i].TransparentColor, NO_TRANSPARENT_COLOR) << i;
    }
    const SavedImage& first = gif->SavedImages[0];
    EXPECT_EQ(first.RasterBits[2 * 40 + 2] == control[0].TransparentColor, false);
    EXPECT_EQ(first.RasterBits[0], control[0].TransparentColor);
    EXPECT_EQ(control[0].DisposalMode, DISPOSE_DO_NOT);

    const GifImageDesc& grown = gif->SavedImages[1].ImageDesc;
    EXPECT_EQ(control[1].DisposalMode, DISPOSE_BACKGROUND);
    EXPECT_EQ(grown.Left, 2);
    EXPECT_EQ(grown.Top, 2);
    EXPECT_EQ(grown.Width, 29);
    EXPECT_EQ(grown.Height, 19);

    const SavedImage& last = gif->SavedImages[2];
    EXPECT_EQ(control[2].DisposalMode, DISPOSE_DO_NOT);
    ASSERT_EQ(last.ImageDesc.Width * last.ImageDesc.Height, 1);  // (30, 20) drawn again
    EXPECT_EQ(last.ImageDesc.Left, 30);
    EXPECT_NE(last.RasterBits[0], control[2].TransparentColor);
}

TEST(GifAnimationWriter, PlaysBecomeTheLoopExtensionsRepeats) {
    struct Case {
        int plays;
        int extension_blocks;  // NETSCAPE2.0 and its data, or nothing
        int repeats;
    };
    for (const Case c : {Case{0, 2, 0}, Case{1, 0, 0}, Case{4, 2, 3}}) {
        ScratchFolder scratch;
        const auto writer = start_gif_animation(scratch / "a.gif", {4, 4, 2, c.plays});
        writer->add(filled(4, 4, 0, 0, 0), 10);
        writer->add(filled(4, 4, 255, 255, 255), 10);
        writer->finish();
        const auto gif = slurped(scratch / "a.gif");
        ASSERT_NE(gif, nullptr);
        const SavedImage& first = gif->SavedImages[0];
        int blocks = 0, repeats = 0;
        for (int i = 0; i < first.ExtensionBlockCount; ++i) {
            const ExtensionBlock& block = first.ExtensionBlocks[i];
            if (block.Function == APPLICATION_EXT_FUNC_CODE ||
                (block.Function == CONTINUE_EXT_FUNC_CODE && block.ByteCount == 3)) {
                ++blocks;
                if (block.ByteCount == 3) repeats = block.Bytes[1] | block.Bytes[2] << 8;
            }
        }
        EXPECT_EQ(blocks, c.extension_blocks) << c.plays;
        EXPECT_EQ(repeats, c.repeats) << c.plays;
    }
}

TEST(GifAnimationWriter, CanvasBeyondTheFormatIsRefusedBeforeAnyFile) {
    ScratchFolder scratch;
    EXPECT_THROW(start_gif_animation(scratch / "a.gif", {65536, 2, 2, 0}), Error);
    EXPECT_FALSE(std::filesystem::exists(scratch / "a.gif"));
}

}  // namespace
}  // namespace pixmerle
