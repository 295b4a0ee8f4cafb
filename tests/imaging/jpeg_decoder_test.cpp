/*
 * Encodes small JPEG files with a test encoder and checks what decode_jpeg returns. Four-channel
 * CMYK and YCCK files, with and without the Adobe marker, must decode to the RGB their inks imply,
 * and a progressive grayscale stream of 640 scans must be refused with a specific Error. Each
 * colour image is a 2 x 2 grid of flat 8 x 8 blocks, so the expected colour at any pixel follows
 * from its block alone.
 */
#include "imaging/jpeg_decoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/error.h"
#include "imaging/jpeg_test_encoder.h"

namespace pixmerle {
namespace {

using testing::encode_jpeg;
using testing::JpegRecipe;

// Four flat 8 x 8 blocks of known inks, so lossy coding barely moves them.
constexpr std::uint8_t kInks[4][4] = {
    {0, 0, 0, 0}, {255, 0, 0, 0}, {40, 200, 90, 30}, {0, 0, 0, 255}};

// Block index is block row times two plus block column, so pixel (12, 3) lies in block 1 and pixel
// (3, 12) in block 2.
int ink_block(int x, int y) { return (y / 8) * 2 + x / 8; }

// R = (255 - C)(255 - K) / 255 and likewise for G with M and B with Y.
int expected_channel(int ink, int black) { return (255 - ink) * (255 - black) / 255; }

TEST(JpegDecoder, FourChannelFilesComeOutInTheirTrueColours) {
    struct Case {
        const char* name;
        J_COLOR_SPACE stored;
        bool adobe;  // Adobe files store 255 - ink
    };
    for (const Case& c : {Case{"plain CMYK", JCS_CMYK, false}, Case{"Adobe CMYK", JCS_CMYK, true},
                          Case{"Adobe YCCK", JCS_YCCK, true}}) {
        JpegRecipe recipe;
        // At 16 x 16 each of the four inks fills exactly one 8 x 8 block.
        recipe.width = recipe.height = 16;
        recipe.input_space = JCS_CMYK;
        recipe.components = 4;
        recipe.stored_space = c.stored;
        recipe.adobe_marker = c.adobe;
        recipe.full_chroma = true;
        const auto bytes = encode_jpeg(recipe, [&](int x, int y, std::uint8_t* out) {
            for (int i = 0; i < 4; ++i) {
                const std::uint8_t ink = kInks[ink_block(x, y)][i];
                // Adobe cases store the inverted ink, so a decoder that undoes the inversion must
                // reach the same expected colours as the plain case.
                out[i] = c.adobe ? static_cast<std::uint8_t>(255 - ink) : ink;
            }
        });
        const Image image = decode_jpeg(bytes);
        ASSERT_EQ(image.width, 16);
        EXPECT_TRUE(image.opaque);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const std::uint8_t* px = image.bgra.data() + (y * 16 + x) * 4;
                const auto& ink = kInks[ink_block(x, y)];
                // Bytes are B, G, R, A. For ink {40, 200, 90, 30}, red is 215 * 225 / 255 = 189 in
                // integer division; 3 levels absorb the lossy coding.
                EXPECT_NEAR(px[2], expected_channel(ink[0], ink[3]), 3)
                    << c.name << " red at " << x << "," << y;
                EXPECT_NEAR(px[1], expected_channel(ink[1], ink[3]), 3)
                    << c.name << " green at " << x << "," << y;
                EXPECT_NEAR(px[0], expected_channel(ink[2], ink[3]), 3)
                    << c.name << " blue at " << x << "," << y;
                EXPECT_EQ(px[3], 255);
            }
    }
}

// Every coefficient band of a gray image sent one bit at a time: 640 valid scans.
std::vector<jpeg_scan_info> bit_by_bit_script() {
    std::vector<jpeg_scan_info> script;
    // 64 bands times 10 scans each gives the 640 scans.
    for (int band = 0; band < 64; ++band) {
        for (int al = 9; al >= 0; --al) {
            jpeg_scan_info scan{};
            scan.comps_in_scan = 1;
            scan.component_index[0] = 0;
            scan.Ss = band;
            scan.Se = band;
            // The first scan of each band sends from bit 9 with Ah 0; each later scan refines one
            // bit with Ah set to the previous Al, so Al 8 with Ah 9, down to Al 0 with Ah 1.
            scan.Ah = al == 9 ? 0 : al + 1;
            scan.Al = al;
            script.push_back(scan);
        }
    }
    return script;
}

TEST(JpegDecoder, RefusesAStreamWithHundredsOfScans) {
    JpegRecipe recipe;
    recipe.input_space = JCS_GRAYSCALE;
    recipe.components = 1;
    recipe.stored_space = JCS_GRAYSCALE;
    recipe.progressive = true;
    recipe.scan_script = bit_by_bit_script();
    const auto bytes = encode_jpeg(recipe, [](int x, int y, std::uint8_t* out) {
        *out = static_cast<std::uint8_t>(x * 30 + y);
    });
    try {
        decode_jpeg(bytes);
        FAIL() << "640 scans were accepted";
    } catch (const Error& error) {
        // The refusal must come as an Error carrying exactly this message.
        EXPECT_STREQ(error.what(), "Too many progressive scans in JPEG data");
    }
}

}  // namespace
}  // namespace pixmerle
