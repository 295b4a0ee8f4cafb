/*
 * Checks that TIFFs no reader takes, or whose bytes are damaged, fail with sentences of the
 * program's own rather than libtiff's words. write_tiff makes tiny 2 x 2 files through libtiff
 * itself; entry_of finds a tag's 12-byte IFD entry so a test can overwrite its bytes in a copy of
 * a fixture; decode_error captures the message a full decode throws. Each damaged or refused file
 * is checked against the whole expected text, file name included.
 */
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "codecs/decoder_fixtures.h"
#include "codecs/open_source.h"
#include "codecs/tiff/tiff_handle.h"
#include "support/scratch_folder.h"

namespace pixmerle {
namespace {

using testing::fixture_bytes;
using testing::ScratchFolder;
using testing::write_file;
namespace fs = std::filesystem;

// A 2 x 2 TIFF of `samples` samples of `bits` bits each, in one uncompressed strip.
void write_tiff(const fs::path& path, std::uint16_t photometric, std::uint16_t samples,
                std::uint16_t bits, std::uint16_t format) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 2u);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 2u);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, format);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 2u);
    // Four pixels' worth of samples, e.g. 3 samples of 8 bits give 12 bytes and 1 sample of 32
    // bits gives 16.
    std::vector<std::uint8_t> strip(std::size_t{4} * samples * bits / 8, 0x40);
    TIFFWriteEncodedStrip(tiff, 0, strip.data(), static_cast<tmsize_t>(strip.size()));
    TIFFClose(tiff);
}

std::string decode_error(const fs::path& path) {
    return testing::message_of([&] { decode_file(path); });
}

// Each layout is refused with the same message by a full decode and by open_source, so the refusal
// happens while the header is read.
TEST(TiffMessages, LayoutsNoReaderTakesAreNamedInOurWords) {
    ScratchFolder folder;
    struct Case {
        std::uint16_t photometric, samples, bits, format;
        const char* reason;
    } const cases[] = {
        {PHOTOMETRIC_MINISBLACK, 1, 32, SAMPLEFORMAT_IEEEFP,
         "Unsupported TIFF layout: 32-bit floating-point samples"},
        {PHOTOMETRIC_RGB, 3, 32, SAMPLEFORMAT_UINT,
         "Unsupported TIFF layout: RGB, 3 samples of 32 bits"},
        {PHOTOMETRIC_SEPARATED, 3, 8, SAMPLEFORMAT_UINT,
         "Unsupported TIFF layout: separated inks, 3 samples of 8 bits"},
    };
    for (const Case& c : cases) {
        const fs::path path = folder / "layout.tif";
        // An ASSERT failing inside write_tiff only returns from that helper, so the stale file of
        // the previous case is removed first and can never be decoded in this case's place.
        fs::remove(path);
        write_tiff(path, c.photometric, c.samples, c.bits, c.format);
        const std::string error = decode_error(path);
        EXPECT_EQ(error, "Cannot decode image \"" + path.string() + "\". " + c.reason);
        // The header stage must name the layout exactly as the decode does.
        EXPECT_EQ(testing::message_of([&] { open_source(path); }), error);
    }
}

// The byte offset of the IFD entry of `tag` in the little-endian classic TIFF `bytes`.
std::size_t entry_of(const std::vector<std::uint8_t>& bytes, std::uint16_t tag) {
    std::uint32_t ifd = 0;
    // Bytes 4 to 7 of a classic TIFF hold the first IFD's offset; the IFD starts with a 2-byte
    // entry count.
    std::memcpy(&ifd, bytes.data() + 4, 4);
    std::uint16_t count = 0;
    std::memcpy(&count, bytes.data() + ifd, 2);
    for (std::size_t i = 0; i < count; ++i) {
        // Entries follow the count at 12 bytes each: tag (2), type (2), count (4), then value or
        // data offset (4), which is why later code patches at +8 and +10.
        const std::size_t at = ifd + 2 + 12 * i;
        // The tag is assembled from two bytes, low byte first.
        if ((bytes[at] | bytes[at + 1] << 8) == tag) return at;
    }
    ADD_FAILURE() << "no tag " << tag;
    // Offset 0 after a reported failure lets the caller go on without a crash; the test is already
    // marked failed.
    return 0;
}

// An entry's data pointed far past the end of the file: a tag the pixels do not need is
// skipped (libtiff reports it, the picture is whole), a colour map is missing data.
TEST(TiffMessages, TagDataPastTheEndRefusesOnlyATagThePixelsNeed) {
    ScratchFolder folder;
    std::vector<std::uint8_t> custom = fixture_bytes("rgb8_lzw.tif");
    const std::size_t last = entry_of(custom, TIFFTAG_SAMPLEFORMAT);
    const std::uint8_t gdal_metadata[12] = {0x80, 0xA4, 2, 0, 200, 0, 0, 0, 0, 0, 0xF0, 0};
    // The SampleFormat entry is replaced by an entry of 200 ASCII bytes whose data offset lies far
    // past the end of the file; the pixels must still decode identically to the untouched fixture.
    std::memcpy(custom.data() + last, gdal_metadata, sizeof gdal_metadata);
    write_file(folder / "custom.tif", custom);
    EXPECT_EQ(decode_file(folder / "custom.tif").bgra,
              decode_file(testing::decoder_fixture("rgb8_lzw.tif")).bgra);

    std::vector<std::uint8_t> palette = fixture_bytes("palette.tif");
    const std::size_t colormap = entry_of(palette, TIFFTAG_COLORMAP);
    // Setting the offset's third byte moves the ColorMap data far past the end; without the map
    // the pixels cannot be coloured, so this must fail.
    palette[colormap + 10] = 0xF0;  // the offset's third byte
    write_file(folder / "palette.tif", palette);
    EXPECT_EQ(decode_error(folder / "palette.tif"),
              "Cannot decode image \"" + (folder / "palette.tif").string() +
                  "\". TIFF file is truncated: its ColorMap lies past the end");
}

void put_le32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    std::memcpy(bytes.data() + at, &value, 4);
}

// Damage that libtiff reports in its own words ("Read error at scanline 4294967295; got 0
// bytes, expected N", "Sanity check on directory count failed", "memory: Can not read TIFF
// directory count", "Invalid values for YCbCrCoefficients tag") read as sentences of ours.
TEST(TiffMessages, DamageIsSaidInOurWords) {
    ScratchFolder folder;
    const std::vector<std::uint8_t> good = fixture_bytes("rgb8_lzw.tif");
    std::uint32_t ifd = 0;
    std::memcpy(&ifd, good.data() + 4, 4);

    std::vector<std::uint8_t> strip_past_the_end = good;
    // The strip's data offset is moved 1000 bytes past the end of the file.
    put_le32(strip_past_the_end, entry_of(good, TIFFTAG_STRIPOFFSETS) + 8,
             static_cast<std::uint32_t>(good.size() + 1000));
    std::vector<std::uint8_t> entry_count = good;
    // A directory count of 65535 entries cannot fit in the file.
    entry_count[ifd] = entry_count[ifd + 1] = 0xff;
    std::vector<std::uint8_t> directory_past_the_end = good;
    // The header's first-IFD offset now points 50 bytes past the end.
    put_le32(directory_past_the_end, 4, static_cast<std::uint32_t>(good.size() + 50));

    const fs::path ycbcr = folder / "ycbcr.tif";
    write_tiff(ycbcr, PHOTOMETRIC_YCBCR, 3, 8, SAMPLEFORMAT_UINT);
    {
        TIFF* tiff = TIFFOpen(ycbcr.c_str(), "r+");
        ASSERT_NE(tiff, nullptr);
        float coefficients[3] = {0, 0, 0};
        TIFFSetField(tiff, TIFFTAG_YCBCRSUBSAMPLING, 1, 1);
        TIFFSetField(tiff, TIFFTAG_YCBCRCOEFFICIENTS, coefficients);
        // Zero luma coefficients are written into the existing directory.
        TIFFRewriteDirectory(tiff);
        TIFFClose(tiff);
    }
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;  // empty: the file is there already
        std::string reason;
    } cases[] = {
        {"strip.tif", strip_past_the_end, std::string(kTiffStripMissing)},
        {"count.tif", entry_count, std::string(kTiffDirectoryDamaged)},
        {"directory.tif", directory_past_the_end, std::string(kTiffDirectoryDamaged)},
        {"ycbcr.tif", {}, std::string(kTiffYcbcrCoefficients)},
    };
    for (const auto& c : cases) {
        const fs::path path = folder / c.name;
        // An empty byte vector means the file written through libtiff above is used as it stands.
        if (!c.bytes.empty()) write_file(path, c.bytes);
        EXPECT_EQ(decode_error(path), "Cannot decode image \"" + path.string() + "\". " + c.reason);
    }
}

}  // namespace
}  // namespace pixmerle
