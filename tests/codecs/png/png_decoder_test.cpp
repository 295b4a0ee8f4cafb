#include "codecs/png/png_decoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "codecs/decoder_fixtures.h"

namespace pixmerle {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put_be32(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void put_chunk(Bytes& png, std::string_view type, const Bytes& data, bool good_crc = true) {
    put_be32(png, static_cast<std::uint32_t>(data.size()));
    Bytes body(type.begin(), type.end());
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    const auto crc =
        static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size())));
    put_be32(png, good_crc ? crc : ~crc);
}

struct Damage {
    int filter = 0;           // the first row's filter type (0 to 4 are defined)
    bool iend_first = false;  // an IEND before the IDAT
    bool bad_idat_crc = false;
};

// A 2 x 2 RGB PNG, damaged as `damage` says.
Bytes png_with(const Damage& damage) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes header;
    put_be32(header, 2);
    put_be32(header, 2);
    header.insert(header.end(), {8, 2, 0, 0, 0});
    put_chunk(png, "IHDR", header);
    if (damage.iend_first) put_chunk(png, "IEND", {});
    Bytes rows = {static_cast<std::uint8_t>(damage.filter),
                  10,
                  20,
                  30,
                  40,
                  50,
                  60,
                  0,
                  70,
                  80,
                  90,
                  100,
                  110,
                  120};
    Bytes packed(compressBound(static_cast<uLong>(rows.size())));
    uLongf size = static_cast<uLongf>(packed.size());
    compress(packed.data(), &size, rows.data(), static_cast<uLong>(rows.size()));
    packed.resize(size);
    put_chunk(png, "IDAT", packed, !damage.bad_idat_crc);
    put_chunk(png, "IEND", {});
    return png;
}

// libpng's own words for damaged data ("bad adaptive filter value", "IEND: out of place",
// "IDAT: CRC error") read as one sentence of ours; the undamaged file decodes.
TEST(PngDecoder, DamagedDataIsSaidInOurWords) {
    EXPECT_EQ(decode_png(png_with({})).bgra[0], 30);  // blue of the first pixel
    const Damage cases[] = {{.filter = 7}, {.iend_first = true}, {.bad_idat_crc = true}};
    for (const Damage& damage : cases) {
        EXPECT_EQ(testing::message_of([&] { decode_png(png_with(damage)); }),
                  std::string(kPngDataDamaged))
            << damage.filter << damage.iend_first << damage.bad_idat_crc;
    }
}

}  // namespace
}  // namespace pixmerle
