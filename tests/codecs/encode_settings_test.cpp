// The quality and compression settings and kept alpha, read back from each output by the
// format's own library (libjpeg, libpng, libtiff, libwebp, libheif), never by our decoders.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <libheif/heif.h>
#include <png.h>
#include <tiffio.h>
#include <webp/decode.h>

#include <algorithm>
#include <cstdio>
#include <string>

// After <cstdio>: libjpeg's header uses FILE without including it.
#include <jpeglib.h>

#include "batch/sample_files.h"
#include "codecs/registry.h"
#include "codecs/writer_fixtures.h"

namespace pixmerle {
namespace {

using namespace testing_files;
using testing::ScratchFolder;
using testing_rasters::Bgrx;

// Fields libjpeg reports once the header is parsed; luma_sampling packs the sampling factors so
// that 2 x 2 subsampled luma reads 0x22 (34) and full chroma reads 0x11 (17).
struct JpegHeader {
    int luminance_first = 0;  // quantisation table 0, entry 0
    int chrominance_max = 0;  // the largest entry of table 1
    int luma_sampling = 0;    // h x 16 + v of component 1
    bool progressive = false;
};

// Parses only the markers up to the first scan from memory, so the quantisation tables and the
// component sampling are filled in while no pixel data is decoded.
JpegHeader jpeg_header(const Bytes& file) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&cinfo, TRUE);
    JpegHeader header;
    // Table slots 0 and 1 must both be present after jpeg_read_header; the encoder under test is
    // expected to store luminance in slot 0 and chrominance in slot 1.
    header.luminance_first = cinfo.quant_tbl_ptrs[0]->quantval[0];
    // Takes the maximum over all 64 entries, so the order in which the table is stored does not
    // matter.
    header.chrominance_max = *std::max_element(cinfo.quant_tbl_ptrs[1]->quantval,
                                               cinfo.quant_tbl_ptrs[1]->quantval + 64);
    header.luma_sampling = cinfo.comp_info[0].h_samp_factor * 16 + cinfo.comp_info[0].v_samp_factor;
    header.progressive = cinfo.progressive_mode != 0;
    jpeg_destroy_decompress(&cinfo);
    return header;
}

// The IJG scaling of a standard table's entry at `quality`.
int ijg_entry(int entry, int quality) {
    // Quality below 50 scales by 5000 / q percent, otherwise by 200 - 2q. At q = 10 the scale is
    // 500: 16 becomes (8000 + 50) / 100 = 80, and 99 becomes 495, which is clamped to 255. At q =
    // 100 the scale is 0, so every entry clamps up to 1. At q = 50 the scale is 100 and the table
    // stays as it is.
    const int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    return std::clamp((entry * scale + 50) / 100, 1, 255);
}

// Each case pairs the settings with the packed luma sampling it must produce: subsampled 0x22
// unless ChromaSubsampling::Full asks for 0x11. The progressive flag must come back as set.
TEST(JpegSettings, QualitySamplingAndScansReadBack) {
    const Raster raster = testing_rasters::gradient_raster(48, 32);
    const struct {
        EncodeSettings settings;
        int luma_sampling;
    } cases[] = {
        {{}, 0x22},
        {{.quality = 50}, 0x22},
        {{.quality = 100, .subsampling = ChromaSubsampling::Full}, 0x11},
        {{.quality = 10, .progressive = true}, 0x22},
    };
    for (const auto& c : cases) {
        WriterOptions options;
        options.encode = c.settings;
        const JpegHeader header = jpeg_header(codec_for(ImageFormat::Jpeg).encode(raster, options));
        // The expected table entries are derived from whatever quality the settings carry,
        // including the default case, rather than from a fixed number.
        const int q = c.settings.quality;
        // Annex K: luminance starts with 16, chrominance's largest entry is 99.
        EXPECT_EQ(header.luminance_first, ijg_entry(16, q)) << q;
        EXPECT_EQ(header.chrominance_max, ijg_entry(99, q)) << q;
        EXPECT_EQ(header.luma_sampling, c.luma_sampling) << q;
        EXPECT_EQ(header.progressive, c.settings.progressive) << q;
    }
}

// What a size limit weighs must be what is written, for every codec and for settings
// beyond the defaults.
TEST(CodecEncode, GivesTheBytesTheWriterWrites) {
    const ScratchFolder folder;
    const Raster raster = testing_rasters::gradient_raster(40, 30);
    // Quality 70, PNG level 4 and Deflate TIFF move every codec off its defaults, so encode and
    // write must agree on settings and not just on the default path.
    WriterOptions options;
    options.encode.quality = 70;
    options.encode.png_level = 4;
    options.encode.tiff_compression = TiffCompression::Deflate;
    for (const Codec* codec : all_codecs()) {
        const std::filesystem::path file = folder / ("out." + std::string(codec->name));
        ASSERT_EQ(codec->write(raster, file, options), WriteResult::Written) << codec->name;
        // Byte-for-byte equality between the in-memory encode and the file on disk.
        EXPECT_EQ(codec->encode(raster, options), read_bytes(file)) << codec->name;
    }
}

struct PngImage {
    // Stays -1 when libpng cannot even begin the read, so a failed decode never matches colour
    // type 2 or 6.
    int colour_type = -1;
    std::vector<std::uint8_t> rgba;
};

PngImage read_png(const Bytes& file) {
    PngImage image;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, file.data(), file.size())) return image;
    // Offset 25 is the 8-byte signature, IHDR's 4-byte length and 4-byte type, then width, height
    // and bit depth (4 + 4 + 1).
    image.colour_type = file.at(25);  // IHDR's colour type
    png.format = PNG_FORMAT_RGBA;
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    // Clearing the pixels on failure makes the comparison against a good decode fail instead of
    // comparing half-filled data.
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) image.rgba.clear();
    return image;
}

// A raster of straight alpha as the redraw leaves it when alpha is kept.
Raster translucent_raster() {
    return testing_rasters::raster_of(9, 7, [](int x, int y) {
        // Column 0 is fully transparent black. Elsewhere alpha is 30x - y, from 24 at (1, 6) up to
        // 240 at (8, 0), which never wraps, and the colour channels are straight, not
        // premultiplied.
        const auto alpha = static_cast<std::uint8_t>(x == 0 ? 0 : 30 * x - y);
        return x == 0 ? Bgrx{0, 0, 0, 0} : Bgrx{static_cast<std::uint8_t>(20 * y), 90, 200, alpha};
    });
}

TEST(PngSettings, EveryLevelDecodesToTheSamePixelsAndAlphaIsColourType6) {
    const Raster raster = translucent_raster();
    WriterOptions options;
    const PngImage plain = read_png(codec_for(ImageFormat::Png).encode(raster, options));
    // Without options.alpha the output is RGB (colour type 2) even though the raster has
    // transparent pixels.
    EXPECT_EQ(plain.colour_type, 2);
    // Every zlib level from 0 to 9 must decode to exactly the pixels of the default-level file.
    for (int level = 0; level <= 9; ++level) {
        options.encode.png_level = level;
        EXPECT_EQ(read_png(codec_for(ImageFormat::Png).encode(raster, options)).rgba, plain.rgba)
            << level;
    }
    options.alpha = true;
    const PngImage kept = read_png(codec_for(ImageFormat::Png).encode(raster, options));
    EXPECT_EQ(kept.colour_type, 6);
    for (int y = 0; y < raster.height(); ++y)
        for (int x = 0; x < raster.width(); ++x) {
            const std::uint8_t* want = raster.row(y) + 4 * x;
            const std::uint8_t* got = kept.rgba.data() + (y * raster.width() + x) * 4;
            // The raster stores B, G, R, A while libpng returns R, G, B, A, so channels 0 and 2
            // swap. Kept alpha must match the straight values exactly.
            EXPECT_EQ((std::array{got[0], got[1], got[2], got[3]}),
                      (std::array{want[2], want[1], want[0], want[3]}))
                << x << "," << y;
        }
}

TEST(TiffSettings, CompressionAndAlphaTagsReadBack) {
    const ScratchFolder folder;
    const Raster raster = translucent_raster();
    const struct {
        TiffCompression compression;
        bool alpha;
        std::uint16_t tag;
        std::uint16_t samples;
    } cases[] = {
        {TiffCompression::Lzw, false, COMPRESSION_LZW, 3},
        {TiffCompression::Deflate, true, COMPRESSION_ADOBE_DEFLATE, 4},
        {TiffCompression::None, true, COMPRESSION_NONE, 4},
    };
    for (const auto& c : cases) {
        WriterOptions options;
        options.encode.tiff_compression = c.compression;
        options.alpha = c.alpha;
        const std::filesystem::path file = folder / "out.tif";
        // Every case writes to the same path, so the previous case's file is removed first and
        // cannot be what libtiff reads.
        std::filesystem::remove(file);
        ASSERT_EQ(codec_for(ImageFormat::Tiff).write(raster, file, options), WriteResult::Written);
        TIFF* tiff = TIFFOpen(file.c_str(), "r");
        ASSERT_NE(tiff, nullptr);
        std::uint16_t compression = 0, samples = 0, extra_count = 0;
        std::uint16_t* extra = nullptr;
        TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
        TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
        // The defaulted getter yields a count of 0 when the ExtraSamples tag is absent, which is
        // what the case without alpha expects.
        TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extra_count, &extra);
        EXPECT_EQ(compression, c.tag);
        EXPECT_EQ(samples, c.samples);
        EXPECT_EQ(extra_count, c.alpha ? 1 : 0);
        // Dereferences the extra-sample array only when one entry was actually returned.
        if (c.alpha && extra_count == 1) EXPECT_EQ(extra[0], EXTRASAMPLE_UNASSALPHA);
        std::vector<std::uint32_t> abgr(static_cast<std::size_t>(raster.width() * raster.height()));
        ASSERT_EQ(TIFFReadRGBAImageOriented(tiff, raster.width(), raster.height(), abgr.data(),
                                            ORIENTATION_TOPLEFT, 0),
                  1);
        // libtiff packs alpha in the top byte. Index 1 is pixel (1, 0) at the top-left
        // orientation, and byte 7 of row 0 is that pixel's alpha, 30. Without kept alpha libtiff
        // reports 255.
        EXPECT_EQ(abgr[1] >> 24, c.alpha ? raster.row(0)[7] : 255u);
        TIFFClose(tiff);
    }
}

TEST(WebpSettings, LosslessChoiceAndAlphaReadBack) {
    const Raster raster = translucent_raster();
    const struct {
        std::optional<bool> lossless;
        bool lossless_source;
        bool alpha;
        int format;  // WebPBitstreamFeatures::format: 1 lossy, 2 lossless
    } cases[] = {
        {std::nullopt, false, false, 1},
        {std::nullopt, true, false, 2},
        {true, false, true, 2},
        {false, true, true, 1},
    };
    // When lossless is unset, the choice follows lossless_source; an explicit true or false
    // overrides the source either way.
    for (const auto& c : cases) {
        WriterOptions options;
        options.encode.lossless = c.lossless;
        options.lossless_source = c.lossless_source;
        options.alpha = c.alpha;
        const Bytes file = codec_for(ImageFormat::Webp).encode(raster, options);
        WebPBitstreamFeatures features;
        ASSERT_EQ(WebPGetFeatures(file.data(), file.size(), &features), VP8_STATUS_OK);
        EXPECT_EQ(features.format, c.format);
        // Every case's raster has transparent pixels, so has_alpha reports whether the writer kept
        // alpha and not whether the source had any.
        EXPECT_EQ(features.has_alpha != 0, c.alpha);
    }
}

TEST(HeifSettings, AlphaIsAnAlphaPlaneAndQualityShrinksTheFile) {
    const Raster raster = testing_rasters::noise_raster(64, 64, 3);
    for (const ImageFormat format : {ImageFormat::Heic, ImageFormat::Avif}) {
        WriterOptions options;
        const Bytes best = codec_for(format).encode(raster, options);
        options.encode.quality = 20;
        options.alpha = true;
        const Bytes worse = codec_for(format).encode(raster, options);
        // The lower-quality file must be smaller even though it also carries an alpha plane.
        EXPECT_LT(worse.size(), best.size());
        heif_context* context = heif_context_alloc();
        heif_image_handle* handle = nullptr;
        // The without-copy read keeps pointing into `worse`, which lives until after
        // heif_context_free below.
        ASSERT_EQ(
            heif_context_read_from_memory_without_copy(context, worse.data(), worse.size(), nullptr)
                .code,
            heif_error_Ok);
        ASSERT_EQ(heif_context_get_primary_image_handle(context, &handle).code, heif_error_Ok);
        EXPECT_TRUE(heif_image_handle_has_alpha_channel(handle));
        heif_image_handle_release(handle);
        heif_context_free(context);
    }
}

struct GifRead {
    std::string version;
    // Also stays -1 when reading fails.
    int transparent = -1;  // the graphic control extension's index, -1 without one
    std::vector<std::uint8_t> indices;
};

// Feeds giflib from the byte vector through UserData. Each read copies at most what remains and
// returns the shorter count at the end. If opening or slurping fails, or the file holds more or
// fewer than one image, the result keeps only the version.
GifRead read_gif(const Bytes& file) {
    struct Reader {
        const Bytes& bytes;
        std::size_t at = 0;
    } reader{file};
    const auto read = [](GifFileType* gif, GifByteType* out, int size) {
        auto& r = *static_cast<Reader*>(gif->UserData);
        const std::size_t n = std::min<std::size_t>(size, r.bytes.size() - r.at);
        std::copy_n(r.bytes.begin() + static_cast<std::ptrdiff_t>(r.at), n, out);
        r.at += n;
        return static_cast<int>(n);
    };
    GifRead result;
    // Bytes 3 to 5 follow "GIF" in the signature; this assumes the file has at least six bytes.
    result.version = std::string(file.begin() + 3, file.begin() + 6);
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, read, &error);
    if (gif == nullptr || DGifSlurp(gif) != GIF_OK || gif->ImageCount != 1) return result;
    GraphicsControlBlock control;
    // Fails when frame 0 has no graphic control extension, leaving transparent at -1.
    if (DGifSavedExtensionToGCB(gif, 0, &control) == GIF_OK)
        result.transparent = control.TransparentColor;
    const SavedImage& image = gif->SavedImages[0];
    result.indices.assign(image.RasterBits,
                          image.RasterBits + image.ImageDesc.Width * image.ImageDesc.Height);
    DGifCloseFile(gif, &error);
    return result;
}

TEST(GifSettings, PixelsUnderHalfCoverageTakeTheTransparentIndex) {
    const Raster raster = translucent_raster();
    WriterOptions options;
    const GifRead plain = read_gif(codec_for(ImageFormat::Gif).encode(raster, options));
    EXPECT_EQ(plain.version, "87a");
    EXPECT_EQ(plain.transparent, -1);
    options.alpha = true;
    const GifRead kept = read_gif(codec_for(ImageFormat::Gif).encode(raster, options));
    EXPECT_EQ(kept.version, "89a");
    EXPECT_EQ(kept.transparent, 255);
    ASSERT_EQ(kept.indices.size(), static_cast<std::size_t>(raster.width() * raster.height()));
    for (int y = 0; y < raster.height(); ++y)
        for (int x = 0; x < raster.width(); ++x) {
            // Alpha below 128 must map to index 255. At (4, 0) alpha 120 is hidden, at (5, 0)
            // alpha 150 shows, and column 0 with alpha 0 is always hidden.
            const bool hidden = raster.row(y)[4 * x + 3] < 128;
            EXPECT_EQ(kept.indices[static_cast<std::size_t>(y * raster.width() + x)] == 255, hidden)
                << x << "," << y;
        }
    // A raster whose pixels all show stays the plain file.
    const Raster opaque = testing_rasters::raster_of(9, 7, [](int x, int y) {
        return Bgrx{static_cast<std::uint8_t>(9 * x), 80, static_cast<std::uint8_t>(30 * y), 255};
    });
    // `options` still has alpha kept, yet with every alpha at 255 the output must equal the
    // default options' bytes, version 87a included.
    EXPECT_EQ(codec_for(ImageFormat::Gif).encode(opaque, options),
              codec_for(ImageFormat::Gif).encode(opaque, WriterOptions{}));
}

}  // namespace
}  // namespace pixmerle
