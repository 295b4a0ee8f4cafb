#include "codecs/jpeg/jpeg_decoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/error.h"
#include "codecs/decoder_fixtures.h"
#include "codecs/jpeg/jpeg_test_encoder.h"

namespace pixmerle {
namespace {

using testing::encode_jpeg;
using testing::JpegRecipe;

// Four flat 8 x 8 blocks of known inks, so lossy coding barely moves them.
constexpr std::uint8_t kInks[4][4] = {
    {0, 0, 0, 0}, {255, 0, 0, 0}, {40, 200, 90, 30}, {0, 0, 0, 255}};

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
        recipe.width = recipe.height = 16;
        recipe.input_space = JCS_CMYK;
        recipe.components = 4;
        recipe.stored_space = c.stored;
        recipe.adobe_marker = c.adobe;
        recipe.full_chroma = true;
        const auto bytes = encode_jpeg(recipe, [&](int x, int y, std::uint8_t* out) {
            for (int i = 0; i < 4; ++i) {
                const std::uint8_t ink = kInks[ink_block(x, y)][i];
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
    for (int band = 0; band < 64; ++band) {
        for (int al = 9; al >= 0; --al) {
            jpeg_scan_info scan{};
            scan.comps_in_scan = 1;
            scan.component_index[0] = 0;
            scan.Ss = band;
            scan.Se = band;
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
        EXPECT_STREQ(error.what(), "Too many progressive scans in JPEG data");
    }
}

// A 64 x 48 photo-like gradient, baseline 4:2:0 with a JFIF header.
std::vector<std::uint8_t> gradient_jpeg() {
    JpegRecipe recipe;
    recipe.width = 64;
    recipe.height = 48;
    recipe.quality = 90;
    return encode_jpeg(recipe, [](int x, int y, std::uint8_t* rgb) {
        rgb[0] = static_cast<std::uint8_t>(x * 4);
        rgb[1] = static_cast<std::uint8_t>(y * 5);
        rgb[2] = static_cast<std::uint8_t>((x + y) * 2);
    });
}

// Where the entropy-coded data of the first scan begins.
std::size_t scan_data_start(const std::vector<std::uint8_t>& jpeg) {
    for (std::size_t i = 2; i + 3 < jpeg.size();) {
        const std::size_t length = std::size_t{jpeg[i + 2]} << 8 | jpeg[i + 3];
        if (jpeg[i + 1] == 0xDA) return i + 2 + length;
        i += 2 + length;
    }
    return jpeg.size();
}

std::vector<std::uint8_t> cut_with_end_marker(std::vector<std::uint8_t> jpeg) {
    jpeg.resize(scan_data_start(jpeg) + (jpeg.size() - scan_data_start(jpeg)) / 2);
    jpeg.insert(jpeg.end(), {0xFF, 0xD9});
    return jpeg;
}

std::vector<std::uint8_t> with_bad_huffman_codes(std::vector<std::uint8_t> jpeg) {
    // Stuffed 0xFF bytes read as runs of 1 bits, which no standard Huffman code has.
    const std::size_t at = scan_data_start(jpeg) + 40;
    for (std::size_t i = 0; i < 16; i += 2) jpeg[at + i] = 0xFF, jpeg[at + i + 1] = 0x00;
    return jpeg;
}

// restart.jpg with its first restart marker renumbered, so the decoder must resync.
std::vector<std::uint8_t> with_restart_out_of_order(std::vector<std::uint8_t> jpeg) {
    for (std::size_t i = scan_data_start(jpeg); i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xD0) {
            jpeg[i + 1] = 0xD5;
            break;
        }
    return jpeg;
}

// Garbage bytes between the JFIF segment and the next marker, as some cameras write.
std::vector<std::uint8_t> with_bytes_before_a_marker(std::vector<std::uint8_t> jpeg) {
    const std::size_t after_app0 = 4 + (std::size_t{jpeg[4]} << 8 | jpeg[5]);
    jpeg.insert(jpeg.begin() + static_cast<std::ptrdiff_t>(after_app0), {0x00, 0x12, 0x34});
    return jpeg;
}

std::vector<std::uint8_t> with_jfif_version_3(std::vector<std::uint8_t> jpeg) {
    jpeg[11] = 3;  // APP0: length (2), "JFIF\0" (5), then the major version
    return jpeg;
}

// Warnings that lose pixels end the decode with libjpeg's own message; warnings that lose
// none leave the pixels exactly as in the undamaged file.
TEST(JpegDecoder, WarningsThatLosePixelsAreErrors) {
    const std::vector<std::uint8_t> gradient = gradient_jpeg();
    const std::vector<std::uint8_t> restart = testing::fixture_bytes("restart.jpg");
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* message;
    } refused[] = {
        {"cut short, stray end marker", cut_with_end_marker(gradient),
         "Corrupt JPEG data: premature end of data segment"},
        {"bad Huffman code", with_bad_huffman_codes(gradient),
         "Corrupt JPEG data: bad Huffman code"},
        {"restart marker out of order", with_restart_out_of_order(restart),
         "Corrupt JPEG data: found marker 0xd5 instead of RST0"},
    };
    for (const auto& c : refused) {
        try {
            decode_jpeg(c.bytes);
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const Error& error) {
            EXPECT_STREQ(error.what(), c.message) << c.what;
        }
    }

    const Image intact = decode_jpeg(gradient);
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } accepted[] = {
        {"bytes before a marker", with_bytes_before_a_marker(gradient)},
        {"unknown JFIF version", with_jfif_version_3(gradient)},
    };
    for (const auto& c : accepted) EXPECT_EQ(decode_jpeg(c.bytes).bgra, intact.bgra) << c.what;
}

}  // namespace
}  // namespace pixmerle
