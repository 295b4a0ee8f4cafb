// The writers whose encoder is a library (WebP, HEIC, AVIF, TIFF): each output is read
// back with the library's own plain decoding API, not with the program's decoders.
#include <gtest/gtest.h>
#include <libheif/heif.h>
#include <tiffio.h>
#include <webp/decode.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "batch/sample_files.h"
#include "codecs/heif/heif_writer.h"
#include "codecs/registry.h"
#include "codecs/tiff/tiff_writer.h"
#include "codecs/webp/webp_writer.h"
#include "codecs/writer_fixtures.h"

namespace pixmerle {
namespace {

using namespace testing_files;
using testing::ScratchFolder;
using testing_rasters::Bgrx;

using Writer = WriteResult (*)(const Raster&, const std::filesystem::path&, const ImageWork&);

// Decoded pixels packed as RGB, three bytes per pixel with no row padding. A 0 x 0 image with no
// bytes stands for a failed decode, so the size assertions catch it before any pixel is indexed.
struct RgbImage {
    int width = 0;
    int height = 0;
    Bytes rgb;
};

// Decodes with libwebp's simple API into a buffer the library allocates. It copies width * height
// * 3 bytes out (6771 for 61 x 37) and frees the buffer with WebPFree, so the returned image owns
// its bytes.
RgbImage webp_pixels(const Bytes& file) {
    RgbImage image;
    std::uint8_t* rgb = WebPDecodeRGB(file.data(), file.size(), &image.width, &image.height);
    // Returning {} instead of image makes a failed decode read as 0 x 0, whatever the call left in
    // the size fields.
    if (rgb == nullptr) return {};
    image.rgb.assign(rgb, rgb + static_cast<std::size_t>(image.width) * image.height * 3);
    WebPFree(rgb);
    return image;
}

RgbImage heif_pixels(const Bytes& file) {
    RgbImage image;
    heif_context* context = heif_context_alloc();
    heif_image_handle* handle = nullptr;
    heif_image* decoded = nullptr;
    // The && chain stops at the first libheif step that fails and leaves the image empty. Because
    // the context reads the file's bytes without copying them, file must outlive the context, and
    // it does: the context is freed before this function returns.
    if (heif_context_read_from_memory_without_copy(context, file.data(), file.size(), nullptr)
                .code == heif_error_Ok &&
        heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok &&
        heif_decode_image(handle, &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGB,
                          nullptr)
                .code == heif_error_Ok) {
        image.width = heif_image_get_width(decoded, heif_channel_interleaved);
        image.height = heif_image_get_height(decoded, heif_channel_interleaved);
        int stride = 0;
        const std::uint8_t* plane =
            heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
        // Rows of the interleaved plane lie stride bytes apart, and stride can be larger than
        // width * 3. Each row is therefore copied on its own and only its width * 3 bytes are
        // kept, so rgb ends up packed like the other decoders' output.
        for (int y = 0; y < image.height; ++y)
            image.rgb.insert(image.rgb.end(), plane + y * stride,
                             plane + y * stride + image.width * 3);
    }
    heif_image_release(decoded);
    heif_image_handle_release(handle);
    heif_context_free(context);
    return image;
}

// Tag values that tiff_pixels reports when asked. A field stays 0 when its tag is not read.
struct TiffLayout {
    std::uint16_t compression = 0, predictor = 0, photometric = 0, samples = 0, bits = 0,
                  planar = 0, extra_count = 0;
};

// Opens the file with libtiff, reads its sizes and, when layout is given, its layout tags. It then
// reads the rows straight into packed RGB.
RgbImage tiff_pixels(const std::filesystem::path& file, TiffLayout* layout = nullptr) {
    RgbImage image;
    TIFF* tiff = TIFFOpen(file.c_str(), "r");
    if (tiff == nullptr) return {};
    std::uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    if (layout != nullptr) {
        std::uint16_t* extra = nullptr;
        // TIFFGetFieldDefaulted fills in libtiff's default when a tag is absent, so a writer that
        // leaves out a tag meaning the default still passes. Photometric is read with plain
        // TIFFGetField, so if it is absent it stays 0 and fails the RGB check.
        TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &layout->compression);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_PREDICTOR, &layout->predictor);
        TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &layout->photometric);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &layout->samples);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &layout->bits);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &layout->planar);
        // ExtraSamples gives a count and a pointer to the values. Only the count is kept; extra
        // just receives the pointer.
        TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &layout->extra_count, &extra);
    }
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.rgb.resize(static_cast<std::size_t>(width) * height * 3);
    // Rows are read only when a scanline holds exactly width * 3 bytes, which is what 8-bit,
    // three-sample, contiguous data takes. Any other layout keeps the zero-filled buffer at full
    // size, so the size checks pass and the pixel comparison fails.
    if (static_cast<std::size_t>(TIFFScanlineSize(tiff)) == std::size_t{width} * 3)
        for (std::uint32_t y = 0; y < height; ++y)
            if (TIFFReadScanline(tiff, image.rgb.data() + std::size_t{y} * width * 3, y) != 1)
                image = {};
    TIFFClose(tiff);
    return image;
}

// Written as the batch writes them, with the error prefix of the writer choice.
struct Format {
    // Suffix of the parameterised test names, and the text PrintTo shows.
    const char* name;
    ImageFormat image_format;
    // Passed to the writer as WriterOptions::lossless_source. Only the second WebP row sets it.
    bool lossless_source;
    const char* extension;
    const char* what;    // the format's name in messages
    // The largest allowed floored mean of absolute differences per channel value. With 0, an exact
    // match is also demanded.
    int max_mean_error;  // per channel, over the gradient
    // Goes through codec_for, the road the batch takes, rather than calling write_webp and the
    // other writers directly.
    WriteResult write(const Raster& raster, const std::filesystem::path& file) const {
        return codec_for(image_format)
            .write(raster, file, WriterOptions{.lossless_source = lossless_source});
    }
};

// Lets gtest print a Format parameter by its name in failure messages instead of as raw bytes.
void PrintTo(const Format& format, std::ostream* out) { *out << format.name; }

// Each row gives one instantiation of every TEST_P below. WebP appears twice, lossy with an
// allowance of 2 and lossless with 0. TIFF also gets 0.
const Format kFormats[] = {
    {"webp", ImageFormat::Webp, false, ".webp", "WebP", 2},
    {"webp_lossless", ImageFormat::Webp, true, ".webp", "WebP", 0},
    {"heic", ImageFormat::Heic, false, ".heic", "HEIC", 2},
    {"avif", ImageFormat::Avif, false, ".avif", "AVIF", 2},
    {"tiff", ImageFormat::Tiff, false, ".tif", "TIFF", 0},
};

// Picks the reader by extension: libwebp for .webp, libtiff from the path for .tif, and libheif
// for anything else, which covers both .heic and .avif.
RgbImage read_back(const Format& format, const std::filesystem::path& file) {
    const std::string extension = format.extension;
    if (extension == ".webp") return webp_pixels(read_bytes(file));
    if (extension == ".tif") return tiff_pixels(file);
    return heif_pixels(read_bytes(file));
}

class LibraryWriter : public ::testing::TestWithParam<Format> {
  protected:
    // The file "out" plus the format's extension, inside this test's own scratch folder.
    std::filesystem::path output() const {
        return folder_ / (std::string("out") + GetParam().extension);
    }
    ScratchFolder folder_;
};

// Odd sides, so chroma subsampling and strips meet partial blocks at the edges.
TEST_P(LibraryWriter, ReadsBackAtItsSizeCloseToTheRaster) {
    const Format& format = GetParam();
    const Raster raster = testing_rasters::gradient_raster(61, 37);
    ASSERT_EQ(format.write(raster, output()), WriteResult::Written);
    const RgbImage back = read_back(format, output());
    ASSERT_EQ(back.width, 61);
    ASSERT_EQ(back.height, 37);
    long total_error = 0;
    for (int y = 0; y < 37; ++y)
        for (int x = 0; x < 61; ++x)
            for (int c = 0; c < 3; ++c) {
                // Raster rows hold four bytes per pixel in B, G, R, X order, so RGB channel c is
                // byte 2 - c. Red (c = 0) reads byte 2.
                const int want = raster.row(y)[4 * x + 2 - c];
                // back is packed RGB, so pixel (x, y) starts at (y * 61 + x) * 3.
                const int got = back.rgb[(static_cast<std::size_t>(y) * 61 + x) * 3 + c];
                total_error += std::abs(want - got);
            }
    // The integer division floors the mean over 61 * 37 * 3 = 6771 values. A total of 20000 gives
    // 2 (really 2.95) and passes a limit of 2.
    EXPECT_LE(total_error / (61 * 37 * 3), format.max_mean_error);
    // Flooring would let a lossless format through with a total as high as 6770, so a limit of 0
    // also requires an exact total of 0.
    if (format.max_mean_error == 0) EXPECT_EQ(total_error, 0);
}

TEST_P(LibraryWriter, IgnoresTheFourthByte) {
    const Format& format = GetParam();
    const Raster noisy = testing_rasters::noise_raster(20, 12, 7);
    Raster cleared = noisy;
    for (int y = 0; y < cleared.height(); ++y)
        for (int x = 0; x < cleared.width(); ++x) cleared.row(y)[4 * x + 3] = 0;
    ASSERT_EQ(format.write(noisy, folder_ / (std::string("a") + format.extension)),
              WriteResult::Written);
    ASSERT_EQ(format.write(cleared, folder_ / (std::string("b") + format.extension)),
              WriteResult::Written);
    EXPECT_EQ(read_bytes(folder_ / (std::string("a") + format.extension)),
              read_bytes(folder_ / (std::string("b") + format.extension)));
}

TEST_P(LibraryWriter, RasterWithoutPixelsIsAPrefixedErrorAndNoFile) {
    const Format& format = GetParam();
    Raster raster;
    // A width of 0 leaves the raster without a pixel even though its height is 40.
    raster.set_size(0, 40);
    try {
        format.write(raster, output());
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.what(), "错误：" + std::string(format.what) + "：图像至少要有一个像素");
    }
    // No file may be left in the folder, not even a partial one.
    EXPECT_TRUE(names_in(folder_.path()).empty());
}

TEST_P(LibraryWriter, MissingFolderIsThePrefixedCannotCreateMessage) {
    const Format& format = GetParam();
    // The subfolder "absent" is never created, so the file cannot be opened.
    const auto target = folder_ / "absent" / (std::string("out") + format.extension);
    try {
        format.write(testing_rasters::gradient_raster(8, 8), target);
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.what(), "错误：Cannot create file \"" + target.string() +
                                    "\". No such file or directory");
    }
}

TEST_P(LibraryWriter, LeavesAnExistingFileAlone) {
    const Format& format = GetParam();
    // Four bytes that no encoder would produce, so any overwrite shows in the byte comparison.
    write_text_file(output(), "mine");
    EXPECT_EQ(format.write(testing_rasters::gradient_raster(8, 8), output()),
              WriteResult::AlreadyExists);
    EXPECT_EQ(read_bytes(output()), Bytes({'m', 'i', 'n', 'e'}));
    // Only the original file is there: the writer left nothing beside it.
    EXPECT_EQ(names_in(folder_.path()).size(), 1u);
}

// The generator names each instantiation after the row's name, for example
// Formats/LibraryWriter.IgnoresTheFourthByte/webp_lossless.
INSTANTIATE_TEST_SUITE_P(Formats, LibraryWriter, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

// The RIFF chunks after "WEBP": their four-character names, in order.
std::vector<std::string> webp_chunks(const Bytes& file) {
    std::vector<std::string> names;
    // The first 12 bytes are "RIFF", the total size and "WEBP". Each chunk that follows has a
    // 4-byte name, a 4-byte little-endian size and its payload. The loop stops once fewer than 8
    // bytes remain.
    for (std::size_t at = 12; at + 8 <= file.size();) {
        names.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(at),
                           file.begin() + static_cast<std::ptrdiff_t>(at) + 4);
        // (size + 1) & ~1 rounds an odd payload up to the RIFF padding byte. A 5-byte chunk at 12
        // puts the next one at 12 + 8 + 6 = 26.
        at += 8 + ((little_endian_at(file, at + 4) + 1) & ~1u);
    }
    return names;
}

TEST(WebpWriter, LossyIsOneVp8ChunkAndLosslessOneVp8lChunk) {
    const ScratchFolder folder;
    const Raster raster = testing_rasters::gradient_raster(30, 20);
    // write_webp is called directly because this test looks at the chunk layout, not the batch's
    // error prefix.
    ASSERT_EQ(write_webp(raster, folder / "lossy.webp"), WriteResult::Written);
    ASSERT_EQ(write_webp(raster, folder / "lossless.webp", {.lossless = true}),
              WriteResult::Written);
    const Bytes lossy = read_bytes(folder / "lossy.webp");
    EXPECT_EQ(std::string(lossy.begin(), lossy.begin() + 4), "RIFF");
    EXPECT_EQ(webp_chunks(lossy), std::vector<std::string>{"VP8 "});
    EXPECT_EQ(webp_chunks(read_bytes(folder / "lossless.webp")), std::vector<std::string>{"VP8L"});
}

TEST(WebpWriter, SidesAbove16383AreAPrefixedError) {
    const ScratchFolder folder;
    Raster raster;
    // 16384 is one column past the limit; 16383 is then written successfully as the boundary case.
    raster.set_size(16384, 1);
    try {
        codec_for(ImageFormat::Webp).write(raster, folder / "wide.webp", {});
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "错误：图像对 WebP 来说太大：宽和高最多 16383 像素");
    }
    raster.set_size(16383, 1);
    EXPECT_EQ(write_webp(raster, folder / "widest.webp", {.lossless = true}), WriteResult::Written);
}

TEST(HeifWriter, BrandsNameTheCodingAndNoMetadataIsWritten) {
    const ScratchFolder folder;
    const Raster raster = testing_rasters::gradient_raster(30, 20);
    using HeifWriter = WriteResult (*)(const Raster&, const std::filesystem::path&,
                                       const HeifCoding&, OutputMetadata*, const ImageWork&);
    const struct {
        HeifWriter write;
        const char* name;
        const char* brand;
    } cases[] = {{write_heic, "out.heic", "heic"}, {write_avif, "out.avif", "avif"}};
    for (const auto& c : cases) {
        // Default HeifCoding, no OutputMetadata and an unwatched ImageWork.
        ASSERT_EQ(c.write(raster, folder / c.name, {}, nullptr, ImageWork::unwatched()),
                  WriteResult::Written);
        const Bytes file = read_bytes(folder / c.name);
        ASSERT_GT(file.size(), 12u);
        // Bytes 0 to 3 are the box size, so bytes 4 to 11 hold the "ftyp" type followed by the
        // major brand.
        EXPECT_EQ(std::string(file.begin() + 4, file.begin() + 12), std::string("ftyp") + c.brand);
        heif_context* context = heif_context_alloc();
        heif_image_handle* handle = nullptr;
        ASSERT_EQ(
            heif_context_read_from_memory_without_copy(context, file.data(), file.size(), nullptr)
                .code,
            heif_error_Ok);
        ASSERT_EQ(heif_context_get_primary_image_handle(context, &handle).code, heif_error_Ok);
        // The nullptr type filter makes libheif count metadata blocks of every type.
        EXPECT_EQ(heif_image_handle_get_number_of_metadata_blocks(handle, nullptr), 0) << c.name;
        EXPECT_EQ(heif_image_handle_get_number_of_thumbnails(handle), 0) << c.name;
        EXPECT_FALSE(heif_image_handle_has_alpha_channel(handle)) << c.name;
        heif_image_handle_release(handle);
        heif_context_free(context);
    }
}

TEST(TiffWriter, IsContiguousRgb8WithLzwAndHorizontalDifferencing) {
    const ScratchFolder folder;
    ASSERT_EQ(write_tiff(testing_rasters::gradient_raster(300, 200), folder / "out.tif"),
              WriteResult::Written);
    TiffLayout layout;
    const RgbImage back = tiff_pixels(folder / "out.tif", &layout);
    EXPECT_EQ(back.width, 300);
    EXPECT_EQ(layout.compression, COMPRESSION_LZW);
    EXPECT_EQ(layout.predictor, PREDICTOR_HORIZONTAL);
    EXPECT_EQ(layout.photometric, PHOTOMETRIC_RGB);
    EXPECT_EQ(layout.samples, 3);
    EXPECT_EQ(layout.bits, 8);
    EXPECT_EQ(layout.planar, PLANARCONFIG_CONTIG);
    EXPECT_EQ(layout.extra_count, 0);
    const Bytes file = read_bytes(folder / "out.tif");
    // "II" marks little-endian byte order and "*\0" is the magic number 42 in that order.
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), std::string("II*\0", 4));
}

}  // namespace
}  // namespace pixmerle
