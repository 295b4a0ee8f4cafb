#include "codecs/gif/lzw_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "base/error.h"
#include "codecs/gif/lzw_encoder.h"

namespace pixmerle {
namespace {

// The encoder's data (its first byte is the minimum code size, 8).
std::vector<std::uint8_t> encoded(const std::vector<std::uint8_t>& indices) {
    std::vector<std::uint8_t> data;
    LzwEncoder encoder(data);
    encoder.add(indices);
    encoder.finish();
    return data;
}

std::vector<std::uint16_t> decoded(std::span<const std::uint8_t> data, int min_code_size,
                                   std::size_t count) {
    std::vector<std::uint16_t> out(count);
    LzwDecoder decoder(data, min_code_size);
    // In rows of uneven length, as a frame is read.
    for (std::size_t done = 0; done < count;) {
        const std::size_t row = std::min<std::size_t>(37, count - done);
        decoder.read(std::span(out).subspan(done, row));
        done += row;
    }
    return out;
}

// Runs (strings of the same index, where a code names the string it ends: KwKwK), noise
// that fills the table and makes the encoder clear it, and both in turn.
TEST(LzwDecoder, ReadsWhatTheEncoderWrote) {
    std::mt19937 random(27);
    std::vector<std::uint8_t> indices(40000);
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = i % 10000 < 5000 ? static_cast<std::uint8_t>(i / 3000)
                                      : static_cast<std::uint8_t>(random());
    const std::vector<std::uint8_t> data = encoded(indices);
    ASSERT_EQ(data[0], 8);
    const std::vector<std::uint16_t> out = decoded(std::span(data).subspan(1), 8, indices.size());
    EXPECT_TRUE(std::equal(out.begin(), out.end(), indices.begin()));
}

// The first code, 2048, clears; then 5, 2047 and end-of-information, 12 bits each,
// least significant bit first, in one sub-block.
TEST(LzwDecoder, CodesOfMinimumSize11StartTwelveBitsWide) {
    const std::vector<std::uint8_t> data = {6, 0x00, 0x58, 0x00, 0xFF, 0x17, 0x80, 0};
    EXPECT_EQ(decoded(data, 11, 2), (std::vector<std::uint16_t>{5, 2047}));
}

TEST(LzwDecoder, DataThatEndsEarlyOrNamesAnUnknownCodeIsRefused) {
    const std::vector<std::uint8_t> whole = encoded(std::vector<std::uint8_t>(500, 7));
    const std::span<const std::uint8_t> data = std::span(whole).subspan(1);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::size_t pixels;
    };
    const Case cases[] = {
        {"more pixels than coded", {data.begin(), data.end()}, 501},
        {"sub-blocks cut", {data.begin(), data.begin() + 3}, 500},
        // Clear, then code 300: no string has it yet.
        {"an unknown code", {3, 0x00, 0x59, 0x02, 0}, 2},
    };
    for (const Case& c : cases) EXPECT_THROW(decoded(c.bytes, 8, c.pixels), Error) << c.what;
}

}  // namespace
}  // namespace pixmerle
