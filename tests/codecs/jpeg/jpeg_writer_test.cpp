/*
 * Saves rasters with the JPEG writer into a scratch folder and reads the bytes back.
 * header_segments splits the file into marker segments up to the scan, and segments_with and
 * quantisation_tables pick out the markers, tables and frame layout that JpegHeader checks for a
 * colour and a grey raster. Other tests compare the output with libjpeg encoding the same pixels
 * as RGB, decode it with libjpeg to bound the pixel error, and check what empty rasters and
 * libjpeg failures leave on disk.
 */
#include "codecs/jpeg/jpeg_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "codecs/registry.h"

// After <cstdio>: libjpeg's header uses FILE without including it.
#include <jerror.h>
#include <jpeglib.h>

#include "base/error.h"
#include "batch/sample_files.h"
#include "codecs/jpeg/jpeg_test_encoder.h"
#include "codecs/writer_fixtures.h"

namespace pixmerle {
namespace {

using namespace testing_files;
using testing::ScratchFolder;
using testing_rasters::Bgrx;

// marker is the byte that follows 0xFF.
struct Segment {
    int marker;
    Bytes data;  // without the length field
};

// The marker segments from SOI up to and including SOS.
std::vector<Segment> header_segments(const Bytes& file) {
    EXPECT_EQ(file.at(0), 0xFF);
    EXPECT_EQ(file.at(1), 0xD8);
    std::vector<Segment> segments;
    // The length field counts its own two bytes, so data runs from at + 4 to at + 2 + length and
    // the next marker starts there. For example, the JFIF APP0 at offset 2 has length 16, giving
    // 14 data bytes, and the next segment starts at offset 20.
    for (std::size_t at = 2; at + 4 <= file.size();) {
        EXPECT_EQ(file[at], 0xFF);
        const int marker = file[at + 1];
        const std::size_t length = std::size_t{file[at + 2]} << 8 | file[at + 3];
        segments.push_back({marker, Bytes(file.begin() + at + 4, file.begin() + at + 2 + length)});
        // Stop at SOS, because entropy-coded data follows it and has no length-prefixed segments.
        if (marker == 0xDA) break;
        at += 2 + length;
    }
    return segments;
}

std::vector<Bytes> segments_with(const std::vector<Segment>& segments, int marker) {
    std::vector<Bytes> found;
    for (const Segment& segment : segments)
        if (segment.marker == marker) found.push_back(segment.data);
    return found;
}

Bytes saved_jpeg(const Raster& raster, const ScratchFolder& folder,
                 const std::string& name = "out.jpg") {
    EXPECT_EQ(JPGSaveToFile(raster, folder / name), WriteResult::Written);
    return read_bytes(folder / name);
}

// Quantisation tables by number, 64 entries each in zigzag order (8-bit precision only).
std::map<int, Bytes> quantisation_tables(const std::vector<Segment>& segments) {
    std::map<int, Bytes> tables;
    for (const Bytes& data : segments_with(segments, 0xDB))
        for (std::size_t at = 0; at < data.size(); at += 65) {
            EXPECT_EQ(data[at] >> 4, 0) << "16-bit table";
            tables[data[at] & 15] = Bytes(data.begin() + at + 1, data.begin() + at + 65);
        }
    return tables;
}

class JpegHeader : public ::testing::TestWithParam<const char*> {
  protected:
    static Raster raster_for(const std::string& kind) {
        // Any name other than "grey" gets the colour gradient.
        if (kind == "grey")
            return testing_rasters::raster_of(40, 30, [](int x, int y) {
                const auto v = static_cast<std::uint8_t>(3 * x + 2 * y);
                return Bgrx{v, v, v, 0};
            });
        return testing_rasters::gradient_raster(40, 30);
    }
};

TEST_P(JpegHeader, IsBaselineYCbCr420AtQuality90WithOnlyAJfifHeader) {
    ScratchFolder folder;
    const auto segments = header_segments(saved_jpeg(raster_for(GetParam()), folder));

    std::vector<int> markers;
    for (const Segment& segment : segments) markers.push_back(segment.marker);
    // APP0, DQT, baseline SOF0, DHT and SOS only, so any EXIF, comment or progressive frame fails.
    const std::vector<int> allowed = {0xE0, 0xDB, 0xC0, 0xC4, 0xDA};
    for (int marker : markers)
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), marker), allowed.end()) << marker;

    const auto app0 = segments_with(segments, 0xE0);
    ASSERT_EQ(app0.size(), 1u);
    // "JFIF\0", version 1.1, units 0 (aspect ratio only), density 1 x 1, and no thumbnail.
    EXPECT_EQ(app0[0], (Bytes{'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}));

    const auto tables = quantisation_tables(segments);
    ASSERT_EQ(tables.size(), 2u);
    // libjpeg scales its base tables by 200 - 2 * 90 = 20 percent, rounding. The DC bases 16 and
    // 17 become 3, the luminance maximum 121 becomes 24 and the chrominance maximum 99 becomes 20.
    EXPECT_EQ(tables.at(0)[0], 3);
    EXPECT_EQ(tables.at(1)[0], 3);
    EXPECT_EQ(*std::max_element(tables.at(0).begin(), tables.at(0).end()), 24);
    EXPECT_EQ(*std::max_element(tables.at(1).begin(), tables.at(1).end()), 20);

    const auto frame = segments_with(segments, 0xC0);
    ASSERT_EQ(frame.size(), 1u);
    // Precision 8, height 30, width 40, three components. Luma is sampled 2x2 with table 0 and
    // both chroma components 1x1 with table 1, so even the grey raster is stored as
    // three-component 4:2:0.
    EXPECT_EQ(frame[0], (Bytes{8, 0, 30, 0, 40, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1}));

    // The standard luminance DC table of Annex K: the counts of codes of each length.
    const auto huffman = segments_with(segments, 0xC4);
    ASSERT_FALSE(huffman.empty());
    // Byte 0 is class 0, table 0 (luminance DC), followed by the 16 counts.
    EXPECT_EQ(Bytes(huffman[0].begin(), huffman[0].begin() + 17),
              (Bytes{0x00, 0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}));

    const auto scan = segments_with(segments, 0xDA);
    ASSERT_EQ(scan.size(), 1u);
    // The first SOS byte is the number of components in the scan.
    EXPECT_EQ(scan[0][0], 3);  // one interleaved scan of all three components
}

INSTANTIATE_TEST_SUITE_P(Rasters, JpegHeader, ::testing::Values("colour", "grey"));

// The raster goes to libjpeg as BGRX: the stream must equal that of the same pixels as RGB.
TEST(JpegWriter, SameBytesAsRgbInputWithTheSameSettings) {
    ScratchFolder folder;
    const Raster raster = testing_rasters::noise_raster(67, 45, 5);
    const Bytes written = saved_jpeg(raster, folder);

    testing::JpegRecipe same_settings;
    same_settings.width = 67;
    same_settings.height = 45;
    same_settings.quality = 90;
    // The float DCT and quality 90 must match the writer for the streams to be byte-equal;
    // everything else stays at libjpeg's defaults.
    same_settings.dct_method = JDCT_FLOAT;
    const Bytes expected =
        testing::encode_jpeg(same_settings, [&](int x, int y, std::uint8_t* rgb) {
            // Raster rows are 4 bytes per pixel in B, G, R, X order, so c = 0 reads offset 2 (red)
            // and c = 2 reads offset 0 (blue).
            for (int c = 0; c < 3; ++c) rgb[c] = raster.row(y)[4 * x + 2 - c];
        });

    EXPECT_EQ(written, expected);
}

TEST(JpegWriter, LibjpegDecodesItCloseToTheRaster) {
    ScratchFolder folder;
    const Raster raster = testing_rasters::gradient_raster(64, 48);
    Bytes file = saved_jpeg(raster, folder);

    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), file.size());
    ASSERT_EQ(jpeg_read_header(&cinfo, TRUE), JPEG_HEADER_OK);
    // BGRX output gives rows the same layout as the raster, so offsets compare directly; only the
    // first three channels are checked.
    cinfo.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);
    ASSERT_EQ(cinfo.output_width, 64u);
    ASSERT_EQ(cinfo.output_height, 48u);
    long total_difference = 0;
    int worst = 0;
    Bytes row(64 * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = static_cast<int>(cinfo.output_scanline);
        JSAMPROW out = row.data();
        jpeg_read_scanlines(&cinfo, &out, 1);
        for (int x = 0; x < 64; ++x)
            for (int c = 0; c < 3; ++c) {
                const int difference = std::abs(row[4 * x + c] - raster.row(y)[4 * x + c]);
                total_difference += difference;
                worst = std::max(worst, difference);
            }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    // Mean absolute difference below 2 per channel, and no channel off by 16 or more.
    EXPECT_LT(static_cast<double>(total_difference) / (64 * 48 * 3), 2.0);
    EXPECT_LT(worst, 16);
}

TEST(JpegWriter, RasterWithoutPixelsGivesAnEmptyFile) {
    ScratchFolder folder;
    // A zero in either side still reports Written and leaves a 0-byte file.
    for (const auto& [width, height] : {std::pair{0, 120}, std::pair{120, 0}}) {
        Raster raster;
        raster.set_size(width, height);
        const auto name = std::to_string(width) + "x" + std::to_string(height) + ".jpg";
        EXPECT_EQ(JPGSaveToFile(raster, folder / name), WriteResult::Written);
        ASSERT_TRUE(std::filesystem::exists(folder / name));
        EXPECT_EQ(std::filesystem::file_size(folder / name), 0u);
    }
}

TEST(JpegWriter, LibjpegFailureIsNumberedAndLeavesNoFile) {
    ScratchFolder folder;
    Raster raster;
    // One column past libjpeg's maximum makes libjpeg fail with JERR_IMAGE_TOO_BIG.
    raster.set_size(JPEG_MAX_DIMENSION + 1, 1);
    try {
        codec_for(ImageFormat::Jpeg).write(raster, folder / "wide.jpg", {});
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        // The message ends with libjpeg's error number, and the folder must stay empty afterwards.
        EXPECT_EQ(std::string(error.what()),
                  "错误：JPEG 错误 #" + std::to_string(JERR_IMAGE_TOO_BIG));
    }
    EXPECT_TRUE(testing_files::names_in(folder.path()).empty());
}

}  // namespace
}  // namespace pixmerle
