/*
 * Tests the PNG writer by reading its files back: chunks_of splits a file into chunks and checks
 * every CRC, idat_stream joins the IDAT data, and inflated unpacks it. The checks cover the exact
 * header and Sub-filtered rows, RGB truecolour even for grey pixels, the fourth byte of each pixel
 * being ignored, and IDAT data cut into 65535-byte chunks. A file must be the same whatever the
 * number of writer threads, libpng must read back the exact colours, and an empty raster must be
 * an error that writes nothing.
 */
#include "codecs/png/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "base/error.h"
#include "batch/sample_files.h"
#include "codecs/registry.h"
#include "codecs/writer_fixtures.h"
#include "codecs/writer_threads.h"

namespace pixmerle {
namespace {

using namespace testing_files;
using testing::ScratchFolder;
using testing_rasters::Bgrx;

struct Chunk {
    std::string type;
    Bytes data;
};

// The chunks of a PNG file; fails the test on a bad signature or CRC.
std::vector<Chunk> chunks_of(const Bytes& file) {
    const Bytes signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(std::equal(signature.begin(), signature.end(), file.begin()));
    std::vector<Chunk> chunks;
    // Each chunk is a 4-byte length, a 4-byte type, its data and a 4-byte CRC over type and data,
    // 12 + length bytes in all.
    for (std::size_t at = 8; at < file.size();) {
        const std::uint32_t length = big_endian_at(file, at);
        Chunk chunk{std::string(file.begin() + at + 4, file.begin() + at + 8),
                    Bytes(file.begin() + at + 8, file.begin() + at + 8 + length)};
        const auto crc = crc32(0, file.data() + at + 4, length + 4);
        EXPECT_EQ(big_endian_at(file, at + 8 + length), crc) << chunk.type;
        chunks.push_back(std::move(chunk));
        at += 12 + length;
    }
    return chunks;
}

Bytes idat_stream(const std::vector<Chunk>& chunks) {
    Bytes stream;
    for (const Chunk& chunk : chunks)
        if (chunk.type == "IDAT") stream.insert(stream.end(), chunk.data.begin(), chunk.data.end());
    return stream;
}

Bytes inflated(const Bytes& stream) {
    // A 1 MiB cap, enough for the one test that inflates: 150 rows of 1 + 480 bytes are 72,150
    // bytes.
    Bytes out(1 << 20);
    uLongf size = out.size();
    EXPECT_EQ(uncompress(out.data(), &size, stream.data(), stream.size()), Z_OK);
    out.resize(size);
    return out;
}

Bytes saved_png(const Raster& raster, const ScratchFolder& folder,
                const std::string& name = "out.png") {
    EXPECT_EQ(PNGSaveToFile(raster, folder / name), WriteResult::Written);
    return read_bytes(folder / name);
}

TEST(PngWriter, SmallRasterGivesTheExactChunksAndSubFilteredRows) {
    ScratchFolder folder;
    // Top row red, green, blue; bottom row three greys.
    const Bgrx pixels[2][3] = {{{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}},
                               {{10, 10, 10, 0}, {30, 30, 30, 0}, {20, 20, 20, 0}}};
    const Raster raster =
        testing_rasters::raster_of(3, 2, [&](int x, int y) { return pixels[y][x]; });
    const auto chunks = chunks_of(saved_png(raster, folder));

    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    // Width 3 and height 2 as big-endian 32-bit values, bit depth 8, colour type 2 (RGB), then
    // compression, filter and interlace all 0.
    EXPECT_EQ(chunks[0].data, (Bytes{0, 0, 0, 3, 0, 0, 0, 2, 8, 2, 0, 0, 0}));
    EXPECT_EQ(chunks[1].type, "IDAT");
    EXPECT_EQ(chunks[2].type, "IEND");
    EXPECT_TRUE(chunks[2].data.empty());
    // Each row opens with filter type 1 (Sub), and each byte is stored minus the byte three
    // earlier in its row, modulo 256: green after red gives 0 - 255 = 1, 255 - 0 = 255, 0 - 0 = 0,
    // and the third grey gives 20 - 30 = 246.
    EXPECT_EQ(inflated(chunks[1].data), (Bytes{1, 255, 0,  0,  1,  255, 0,  0,   1,   255,  //
                                               1, 10,  10, 10, 20, 20,  20, 246, 246, 246}));
}

TEST(PngWriter, GreyRasterIsStillTruecolour) {
    ScratchFolder folder;
    const Raster raster = testing_rasters::raster_of(4, 4, [](int x, int) {
        const auto v = static_cast<std::uint8_t>(60 * x);
        return Bgrx{v, v, v, 255};
    });
    // Byte 9 of IHDR is the colour type: 2 is RGB, not 0 (grey).
    EXPECT_EQ(chunks_of(saved_png(raster, folder))[0].data[9], 2);  // colour type
}

// The compressed stream is exactly zlib's at level 9, window 15, memory level 8, cut into
// chunks of 65535 bytes and a non-empty remainder.
TEST(PngWriter, NoisyRasterSplitsIntoFullIdatChunksAndARemainder) {
    ScratchFolder folder;
    const int width = 160, height = 150;
    // 150 rows of 1 + 160 × 3 = 72,150 bytes of noise; they barely compress, so the stream falls
    // between one and two full chunks.
    const Raster raster = testing_rasters::noise_raster(width, height, 7);
    const auto chunks = chunks_of(saved_png(raster, folder));

    Bytes filtered;
    for (int y = 0; y < height; ++y) {
        // Redoes the Sub filter: filter byte 1, then R, G, B taken from the BGRx pixel (offsets 2,
        // 1, 0), each minus the same channel of the pixel to its left, with 0 before the first
        // pixel.
        filtered.push_back(1);
        const std::uint8_t* row = raster.row(y);
        for (int x = 0; x < width; ++x)
            for (int c : {2, 1, 0})
                filtered.push_back(
                    static_cast<std::uint8_t>(row[4 * x + c] - (x > 0 ? row[4 * (x - 1) + c] : 0)));
    }
    z_stream stream{};
    ASSERT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    Bytes expected(deflateBound(&stream, filtered.size()));
    stream.next_in = filtered.data();
    stream.avail_in = static_cast<uInt>(filtered.size());
    stream.next_out = expected.data();
    stream.avail_out = static_cast<uInt>(expected.size());
    ASSERT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    expected.resize(stream.total_out);
    deflateEnd(&stream);

    ASSERT_GT(expected.size(), 65535u);
    ASSERT_LT(expected.size(), 2 * 65535u);
    // IHDR, two IDAT chunks, and IEND.
    ASSERT_EQ(chunks.size(), 4u);
    EXPECT_EQ(chunks[1].data.size(), 65535u);
    EXPECT_EQ(chunks[2].data.size(), expected.size() - 65535);
    EXPECT_EQ(idat_stream(chunks), expected);
}

TEST(PngWriter, FourthByteNeverChangesTheFile) {
    ScratchFolder folder;
    Raster varying = testing_rasters::noise_raster(33, 17, 3);
    Raster zeroed = varying;
    for (int y = 0; y < zeroed.height(); ++y)
        for (int x = 0; x < zeroed.width(); ++x) zeroed.row(y)[4 * x + 3] = 0;
    // Equal files show that the fourth byte of each pixel is never written.
    EXPECT_EQ(saved_png(varying, folder, "a.png"), saved_png(zeroed, folder, "b.png"));
}

// The small raster is one zlib call; the large one is compressed in several chunks, with
// the same file from one thread as from several.
TEST(PngWriter, LibpngReadsBackTheExactColours) {
    ScratchFolder folder;
    // 41 rows of 1 + 291 bytes (11,972) and 400 rows of 1 + 3300 bytes (1,320,400).
    for (const auto& [width, height] : {std::pair{97, 41}, std::pair{1100, 400}}) {
        const Raster raster = testing_rasters::noise_raster(width, height, 11);
        const Bytes file = saved_png(raster, folder, "out.png");
        {
            // The writer uses one thread while this scope lives, and its file must be identical to
            // the default run's.
            const WriterThreadsScope one_thread(1);
            EXPECT_EQ(saved_png(raster, folder, "one_thread.png"), file);
        }
        // Removed so that the next pass can write this name again instead of getting
        // AlreadyExists; out.png is removed at the end of the loop for the same reason.
        std::filesystem::remove(folder / "one_thread.png");

        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size()));
        // BGR output lines up byte for byte with the first three bytes of each raster pixel.
        image.format = PNG_FORMAT_BGR;
        Bytes decoded(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr));
        ASSERT_EQ(image.width, static_cast<unsigned>(width));
        ASSERT_EQ(image.height, static_cast<unsigned>(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(decoded[(static_cast<std::size_t>(y) * width + x) * 3 + c],
                              raster.row(y)[4 * x + c])
                        << x << "," << y;
        const auto chunks = chunks_of(file);
        // Skips IHDR, the last IDAT and IEND: every other IDAT must be a full 65535 bytes.
        for (std::size_t i = 1; i + 2 < chunks.size(); ++i)
            EXPECT_EQ(chunks[i].data.size(), 65535u) << width;
        std::filesystem::remove(folder / "out.png");
    }
}

TEST(PngWriter, RasterWithoutPixelsIsAnErrorAndWritesNothing) {
    ScratchFolder folder;
    // Zero width, zero height, and both.
    for (const auto& [width, height] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{0, 0}}) {
        Raster raster;
        raster.set_size(width, height);
        try {
            codec_for(ImageFormat::Png).write(raster, folder / "out.png", {});
            ADD_FAILURE() << width << "x" << height << " raised nothing";
        } catch (const Error& error) {
            // The message carries the PNG writer's prefix.
            EXPECT_STREQ(error.what(), "错误：PNG：图像至少要有一个像素");
        }
    }
    // No file, hidden or named, is left by any of the three failures.
    EXPECT_TRUE(testing_files::names_in(folder.path()).empty());
}

}  // namespace
}  // namespace pixmerle
