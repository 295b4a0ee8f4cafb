/*
 * Saves rasters with GIFSaveToFile and reads them back both with giflib and with indices_from_lzw,
 * an independent reader of the code stream. Together these check the file layout, exact colours
 * for small palettes, LZW table handling and dithering from outside the writer. The palette parts
 * are also tested on their own: FloydSteinbergDither against a whole-image reference,
 * octree_palette on leaf means and its 256 limit, and NearestColour against a full scan.
 */
#include "codecs/gif/gif_writer.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "base/error.h"
#include "batch/sample_files.h"
#include "codecs/gif/floyd_steinberg.h"
#include "codecs/gif/nearest_colour.h"
#include "codecs/gif/octree_palette.h"
#include "codecs/registry.h"
#include "codecs/writer_fixtures.h"

namespace pixmerle {
namespace {

using namespace testing_files;
using testing::ScratchFolder;
using testing_rasters::Bgrx;

// One frame as giflib reads it. extensions counts blocks on the frame and on the file together.
struct DecodedGif {
    int width = 0, height = 0;
    std::vector<Rgb> colour_map;
    Bytes indices;
    int extensions = 0;

    // Using at on both vectors throws on an index outside the map or a point outside the frame,
    // instead of returning a wrong colour.
    Rgb at(int x, int y) const {
        return colour_map.at(indices.at(static_cast<std::size_t>(y) * width + x));
    }
};

// Expects exactly one non-interlaced image with a local map and no global map. When giflib cannot
// open the file, the test fails and an empty result is returned.
DecodedGif decoded_by_giflib(const std::filesystem::path& file) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(file.c_str(), &error);
    DecodedGif decoded;
    if (gif == nullptr) {
        ADD_FAILURE() << "giflib cannot open: " << error;
        return decoded;
    }
    EXPECT_EQ(DGifSlurp(gif), GIF_OK) << gif->Error;
    EXPECT_EQ(gif->ImageCount, 1);
    EXPECT_EQ(gif->SColorMap, nullptr);
    const SavedImage& image = gif->SavedImages[0];
    decoded.width = image.ImageDesc.Width;
    decoded.height = image.ImageDesc.Height;
    decoded.extensions = image.ExtensionBlockCount + gif->ExtensionBlockCount;
    EXPECT_FALSE(image.ImageDesc.Interlace);
    const ColorMapObject* map = image.ImageDesc.ColorMap;
    for (int i = 0; map != nullptr && i < map->ColorCount; ++i)
        decoded.colour_map.push_back(
            {map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
    decoded.indices.assign(image.RasterBits, image.RasterBits + decoded.width * decoded.height);
    DGifCloseFile(gif, &error);
    return decoded;
}

// Always writes out.gif, so loops remove it between rounds.
Bytes saved_gif(const Raster& raster, const ScratchFolder& folder) {
    EXPECT_EQ(GIFSaveToFile(raster, folder / "out.gif"), WriteResult::Written);
    return read_bytes(folder / "out.gif");
}

// Each pixel is four bytes with blue first, so bytes 2, 1 and 0 give red, green and blue.
Rgb colour_at(const Raster& raster, int x, int y) {
    const std::uint8_t* p = raster.row(y) + 4 * x;
    return {p[2], p[1], p[0]};
}

// Reads the LZW data that starts at `at` on its own terms: sub-blocks of at most 255
// bytes, a clear code first, widths as the table grows, a clear exactly when the next
// code would be 4095, end-of-information last. Returns the indices.
Bytes indices_from_lzw(const Bytes& file, std::size_t at) {
    // at points to the minimum code size byte, which must be 8: roots 0 to 255, clear 256, end
    // 257, and a first width of 9 bits.
    EXPECT_EQ(file.at(at++), 8);
    Bytes packed;
    // Joins sub-blocks up to the zero length. The trailer must follow and end the file.
    while (const std::uint8_t length = file.at(at++)) {
        packed.insert(packed.end(), file.begin() + at, file.begin() + at + length);
        at += length;
    }
    EXPECT_EQ(file.at(at), 0x3B);
    EXPECT_EQ(at + 1, file.size());

    std::vector<Bytes> table;
    int width = 9;
    std::size_t bit = 0;
    auto read_code = [&] {
        int code = 0;
        // Each code is read least significant bit first, across byte boundaries.
        for (int i = 0; i < width; ++i, ++bit) code |= ((packed.at(bit / 8) >> (bit % 8)) & 1) << i;
        return code;
    };
    auto reset = [&] {
        table.assign(258, {});
        for (int i = 0; i < 256; ++i) table[i] = {static_cast<std::uint8_t>(i)};
        width = 9;
    };
    Bytes indices;
    EXPECT_EQ(read_code(), 256);
    reset();
    int previous = -1;
    for (int code = read_code();; code = read_code()) {
        if (code == 257) break;
        if (code == 256) {
            // A clear is accepted only when codes 0 to 4094 are all assigned, so the writer must
            // neither clear early nor run on.
            EXPECT_EQ(table.size(), 4095u) << "clear before the table was full";
            reset();
            previous = -1;
            continue;
        }
        // A code may name at most the entry about to be added, and only if a previous code exists
        // to build that entry from.
        if (code > static_cast<int>(table.size()) ||
            (code == static_cast<int>(table.size()) && previous < 0)) {
            ADD_FAILURE() << "code " << code << " beyond table of " << table.size();
            return indices;
        }
        // After the first code following a clear, each code adds previous's string plus one index.
        // For a code equal to the table size, that index is previous's own first index, so
        // previous {7} gives {7, 7}.
        if (previous >= 0) {
            Bytes entry = table[static_cast<std::size_t>(previous)];
            entry.push_back(code < static_cast<int>(table.size())
                                ? table[static_cast<std::size_t>(code)][0]
                                : entry[0]);
            EXPECT_LT(table.size(), 4095u) << "code 4095 given out";
            table.push_back(std::move(entry));
        }
        const Bytes& string = table[static_cast<std::size_t>(code)];
        indices.insert(indices.end(), string.begin(), string.end());
        previous = code;
        // The encoder widens once its next code no longer fits: here, once the table does.
        if (table.size() >= (std::size_t{1} << width) && width < 12) ++width;
    }
    // After end-of-information, only padding up to the byte boundary may remain.
    EXPECT_LE(packed.size() * 8 - bit, 7u) << "data after end-of-information";
    return indices;
}

TEST(GifWriter, HeaderAndDescriptorsAreExact) {
    ScratchFolder folder;
    // The 23 bytes compared cover the header, the screen descriptor and the image descriptor.
    // giflib then confirms a full 256-entry map and no extension blocks.
    const Bytes file = saved_gif(testing_rasters::gradient_raster(300, 200), folder);
    const Bytes prefix = {0x47, 0x49, 0x46, 0x38, 0x37, 0x61, 0x2C, 0x01, 0xC8, 0x00, 0x77, 0x00,
                          0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x01, 0xC8, 0x00, 0x87};
    ASSERT_GT(file.size(), prefix.size());
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 23), prefix);
    const DecodedGif decoded = decoded_by_giflib(folder / "out.gif");
    EXPECT_EQ(decoded.colour_map.size(), 256u);
    EXPECT_EQ(decoded.extensions, 0);
}

TEST(GifWriter, RasterWithoutPixelsGivesAnEmptyScreen) {
    ScratchFolder folder;
    // A zero side gives the same fixed file with no image, even beside a width of 70000, rather
    // than the size error.
    for (const auto& [width, height] : {std::pair{0, 7}, std::pair{70000, 0}}) {
        Raster raster;
        raster.set_size(width, height);
        EXPECT_EQ(saved_gif(raster, folder),
                  (Bytes{0x47, 0x49, 0x46, 0x38, 0x37, 0x61, 0, 0, 0, 0, 0x77, 0, 0, 0x3B}));
        std::filesystem::remove(folder / "out.gif");
    }
}

// Up to 256 colours that differ in their top 6 bits each get a leaf of their own, so every
// pixel keeps its exact colour and no error is ever diffused. Random placement makes the
// LZW table fill and restart many times.
TEST(GifWriter, FewColoursAreKeptExactlyAndThePaletteIsPaddedWithBlack) {
    ScratchFolder folder;
    std::vector<Bgrx> colours;
    // The channels step by 33, 36 and 70. Any step of 4 or more changes the top 6 bits, so the 200
    // colours stay apart.
    for (int i = 0; i < 200; ++i)
        colours.push_back({static_cast<std::uint8_t>(20 + (i % 8) * 33),
                           static_cast<std::uint8_t>(4 + (i / 8 % 8) * 36),
                           static_cast<std::uint8_t>(7 + (i / 64) * 70),
                           static_cast<std::uint8_t>(i)});
    std::mt19937 generator(1);
    std::uniform_int_distribution<std::size_t> pick(0, colours.size() - 1);
    const Raster raster =
        testing_rasters::raster_of(256, 256, [&](int, int) { return colours[pick(generator)]; });

    const Bytes file = saved_gif(raster, folder);
    const DecodedGif decoded = decoded_by_giflib(folder / "out.gif");
    ASSERT_EQ(decoded.width, 256);
    ASSERT_EQ(decoded.height, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ(decoded.at(x, y), colour_at(raster, x, y)) << x << "," << y;
    // Entries after the 200 used leaves are black padding, and the data uses every one of the 200
    // indices.
    for (std::size_t i = 200; i < 256; ++i) EXPECT_EQ(decoded.colour_map[i], Rgb{}) << i;
    EXPECT_EQ(std::set<std::uint8_t>(decoded.indices.begin(), decoded.indices.end()).size(), 200u);

    // The image data starts after 13 header bytes, the 10-byte image descriptor and a 768-byte
    // local table of 256 x 3 bytes.
    EXPECT_EQ(indices_from_lzw(file, 13 + 10 + 768), decoded.indices);
}

TEST(GifWriter, FlatAndNoisyRastersRoundTripThroughTheCodeStream) {
    ScratchFolder folder;
    // One flat colour over 150,000 pixels gives long repeated strings, while noise refills the
    // table.
    for (const Raster& raster : {testing_rasters::raster_of(500, 300,
                                                            [](int, int) {
                                                                return Bgrx{9, 99, 199, 0};
                                                            }),
                                 testing_rasters::noise_raster(300, 211, 4)}) {
        const Bytes file = saved_gif(raster, folder);
        const DecodedGif decoded = decoded_by_giflib(folder / "out.gif");
        EXPECT_EQ(indices_from_lzw(file, 13 + 10 + 768), decoded.indices);
        std::filesystem::remove(folder / "out.gif");
    }
}

// Dithering keeps local averages: over every 16 x 16 block the written colours average
// close to the raster's, wherever the palette's colours surround them (near the ends of
// the scale the reduced palette holds nothing beyond, and clamping stops the error).
TEST(GifWriter, DitheredGradientKeepsBlockAverages) {
    ScratchFolder folder;
    const Raster raster = testing_rasters::gradient_raster(256, 256);
    saved_gif(raster, folder);
    const DecodedGif decoded = decoded_by_giflib(folder / "out.gif");
    // Sums each channel over 256 pixels, so dividing by 256 gives block means. Only channels whose
    // source mean lies between 32 and 223 are checked, within 2 levels.
    for (int by = 0; by < 256; by += 16)
        for (int bx = 0; bx < 256; bx += 16) {
            int source[3] = {}, written[3] = {};
            for (int y = by; y < by + 16; ++y)
                for (int x = bx; x < bx + 16; ++x) {
                    const Rgb s = colour_at(raster, x, y), w = decoded.at(x, y);
                    source[0] += s.r, source[1] += s.g, source[2] += s.b;
                    written[0] += w.r, written[1] += w.g, written[2] += w.b;
                }
            for (int c = 0; c < 3; ++c)
                if (source[c] >= 32 * 256 && source[c] <= 223 * 256)
                    EXPECT_NEAR(written[c] / 256.0, source[c] / 256.0, 2.0) << bx << "," << by;
        }
}

// Against a plain formulation over the whole image with explicit neighbours: the weights,
// the serpentine order and what happens at the edges.
TEST(FloydSteinbergDither, SpreadsTheErrorToTheRightNeighbours) {
    const int width = 9, height = 6;
    const Raster raster = testing_rasters::noise_raster(width, height, 8);
    LeafPalette palette;
    palette.used = 6;
    palette.colours = {Rgb{0, 0, 0},     Rgb{255, 255, 255}, Rgb{200, 40, 40},
                       Rgb{40, 200, 40}, Rgb{40, 40, 200},   Rgb{128, 128, 128}};

    // The error is kept sixteenfold, so the weights 7, 3, 5 and 1 add whole numbers.
    std::vector<int> error(static_cast<std::size_t>(width * height * 3), 0);
    auto spread = [&](int x, int y, int weight, const int(&amount)[3]) {
        if (x < 0 || x >= width || y >= height) return;
        for (int c = 0; c < 3; ++c)
            error[static_cast<std::size_t>((y * width + x) * 3 + c)] += weight * amount[c];
    };
    Bytes expected(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y) {
        // Serpentine order: even rows run left to right and odd rows right to left.
        const int step = y % 2 == 0 ? 1 : -1;
        for (int i = 0; i < width; ++i) {
            const int x = step > 0 ? i : width - 1 - i;
            const Rgb source = colour_at(raster, x, y);
            const int channels[3] = {source.r, source.g, source.b};
            int value[3];
            // floor((e + 8) / 16) rounds e / 16 half up, so e = 24 gives 2 and e = -9 gives -1.
            // The result is clamped before matching.
            for (int c = 0; c < 3; ++c)
                value[c] = std::clamp(
                    channels[c] +
                        static_cast<int>(std::floor(
                            (error[static_cast<std::size_t>((y * width + x) * 3 + c)] + 8) / 16.0)),
                    0, 255);
            // The strict < keeps the lower index on a tie.
            int best = 0, best_distance = INT32_MAX;
            for (int k = 0; k < 256; ++k) {
                const Rgb& e = palette.colours[static_cast<std::size_t>(k)];
                const int d = (value[0] - e.r) * (value[0] - e.r) +
                              (value[1] - e.g) * (value[1] - e.g) +
                              (value[2] - e.b) * (value[2] - e.b);
                if (d < best_distance) best = k, best_distance = d;
            }
            expected[static_cast<std::size_t>(y * width + x)] = static_cast<std::uint8_t>(best);
            const Rgb& chosen = palette.colours[static_cast<std::size_t>(best)];
            const int amount[3] = {value[0] - chosen.r, value[1] - chosen.g, value[2] - chosen.b};
            // Spreads 7/16 ahead, 3/16 behind-below, 5/16 below and 1/16 ahead-below. Shares that
            // fall outside the image are dropped.
            spread(x + step, y, 7, amount);
            spread(x - step, y + 1, 3, amount);
            spread(x, y + 1, 5, amount);
            spread(x + step, y + 1, 1, amount);
        }
    }

    NearestColour nearest(palette);
    FloydSteinbergDither dither(palette, nearest, width);
    Bytes mapped(static_cast<std::size_t>(width * height));
    // Rows go in one at a time, so the result can match only if error carries between calls.
    for (int y = 0; y < height; ++y) dither.map_row(raster.row(y), mapped.data() + y * width);
    EXPECT_EQ(mapped, expected);
}

TEST(GifWriter, SideBeyond65535IsAnErrorAndWritesNothing) {
    ScratchFolder folder;
    for (const auto& [width, height] : {std::pair{65536, 1}, std::pair{1, 65536}}) {
        Raster raster;
        raster.set_size(width, height);
        try {
            codec_for(ImageFormat::Gif).write(raster, folder / "out.gif", {});
            ADD_FAILURE() << width << "x" << height << " raised nothing";
        } catch (const Error& error) {
            EXPECT_STREQ(error.what(), "错误：图像对 GIF 来说太大：宽和高最多 65535 像素");
        }
    }
    // The refused sizes must leave the folder empty.
    EXPECT_TRUE(testing_files::names_in(folder.path()).empty());

    Raster widest;
    widest.set_size(65535, 1);
    saved_gif(widest, folder);
    EXPECT_EQ(decoded_by_giflib(folder / "out.gif").width, 65535);
}

TEST(OctreePalette, LeafColourIsTheRoundedMeanOfItsPixels) {
    // Three pixels of one colour and one of another with the same top 6 bits; one far away.
    const Bgrx pixels[5] = {{100, 100, 100, 0},
                            {100, 100, 100, 0},
                            {100, 100, 100, 0},
                            {102, 101, 103, 0},
                            {0, 0, 250, 0}};
    // The first four pixels share one leaf, whose colour is each channel's mean rounded half up.
    // Red is (3 x 100 + 103) / 4 = 100.75, giving 101, and green 100.25 gives 100.
    const LeafPalette palette =
        octree_palette(testing_rasters::raster_of(5, 1, [&](int x, int) { return pixels[x]; }));
    ASSERT_EQ(palette.used, 2);
    // Compared as a set, because the test leaves the leaf order open.
    const std::set<std::tuple<int, int, int>> leaves = {
        {palette.colours[0].r, palette.colours[0].g, palette.colours[0].b},
        {palette.colours[1].r, palette.colours[1].g, palette.colours[1].b}};
    EXPECT_EQ(leaves, (std::set<std::tuple<int, int, int>>{{101, 100, 101}, {250, 0, 0}}));
}

TEST(OctreePalette, ManyColoursAreReducedToAtMost256) {
    const LeafPalette palette = octree_palette(testing_rasters::noise_raster(512, 512, 9));
    EXPECT_LE(palette.used, 256);
    EXPECT_GT(palette.used, 64);
}

// The cell shortcut must find what a scan of every entry finds, ties to the lower index.
TEST(NearestColour, AgreesWithAFullScan) {
    std::mt19937 generator(2);
    std::uniform_int_distribution<int> byte(0, 255);
    for (const int used : {1, 37, 255, 256}) {
        LeafPalette palette;
        palette.used = used;
        for (int i = 0; i < used; ++i)
            palette.colours[static_cast<std::size_t>(i)] = {
                static_cast<std::uint8_t>(byte(generator) & 0xF8),
                static_cast<std::uint8_t>(byte(generator) & 0xF8),
                static_cast<std::uint8_t>(byte(generator))};
        NearestColour nearest(palette);
        for (int probe = 0; probe < 20000; ++probe) {
            const int r = byte(generator), g = byte(generator), b = byte(generator);
            // The reference scans all 256 entries with a strict <, so the lowest index wins a tie.
            int best = 0, best_distance = INT32_MAX;
            for (int i = 0; i < 256; ++i) {
                const Rgb& e = palette.colours[static_cast<std::size_t>(i)];
                const int d = (r - e.r) * (r - e.r) + (g - e.g) * (g - e.g) + (b - e.b) * (b - e.b);
                if (d < best_distance) best = i, best_distance = d;
            }
            ASSERT_EQ(nearest.index_of(r, g, b), best) << used << ": " << r << "," << g << "," << b;
        }
    }
}

}  // namespace
}  // namespace pixmerle
