/*
 * Checks that the streaming source from open_source, started at a target size and then redrawn,
 * gives the same bytes, metadata and error messages as decode_file followed by redraw. Inputs
 * include whole files, damaged and cut-short fixtures, missing paths, folders and empty files.
 * whole_redraw and streamed_redraw each reduce one road to an Outcome, so the two compare with
 * plain equality. The streamed road must call start() before redraw or metadata. The rest checks
 * that jpeg_scale_denominator picks the reduced JPEG decode scale, and that a reduced-scale decode
 * stays close to the full-scale redraw by PSNR.
 */
#include "codecs/open_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "codecs/decoder_fixtures.h"
#include "codecs/jpeg/jpeg_scale.h"
#include "codecs/jpeg/jpeg_test_encoder.h"
#include "imaging/resample/resample.h"
#include "support/scratch_folder.h"

namespace pixmerle {
namespace {

using testing::write_file;

using testing::decoder_fixture;
using testing::fixture_bytes;
using Bytes = std::vector<std::uint8_t>;

struct Outcome {
    // Stays empty when an Error is caught, while error stays empty on success, so comparing both
    // fields compares the outcomes.
    Bytes pixels;       // the redrawn raster, when the decode succeeded
    std::string error;  // the Error's message otherwise
};

Bytes bytes_of(const Raster& raster) {
    // stride * height bytes, so any bytes past width * 4 in a row must match as well.
    return {raster.data(), raster.data() + raster.stride() * std::size_t(raster.height())};
}

Raster raster_of(int width, int height) {
    Raster raster;
    raster.set_size(width, height);
    return raster;
}

Outcome whole_redraw(const std::filesystem::path& path, int width, int height) {
    try {
        const Image image = decode_file(path);
        Raster raster = raster_of(width, height);
        redraw(image, raster);
        return {bytes_of(raster), {}};
    } catch (const Error& error) {
        return {{}, error.what()};
    }
}

Outcome streamed_redraw(const std::filesystem::path& path, int width, int height,
                        bool allow_reduced_scale = false) {
    try {
        const auto source = open_source(path);
        // start() must come before redraw. allow_reduced_scale lets the source decode at a smaller
        // scale for large reductions.
        source->start(width, height, allow_reduced_scale);
        Raster raster = raster_of(width, height);
        redraw(*source, raster);
        return {bytes_of(raster), {}};
    } catch (const Error& error) {
        return {{}, error.what()};
    }
}

// Every fixture, whole and cut short at several places (headers, rows, the end), redrawn
// smaller, larger and at its own size: the stream gives the bytes of the whole decode, or
// fails with the same message.
TEST(OpenSource, StreamedRedrawMatchesTheWholeDecodeOrItsError) {
    testing::ScratchFolder folder;
    int fixtures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(decoder_fixture(""))) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".expected.png") || name.ends_with(".md") || name.ends_with(".txt"))
            continue;
        ++fixtures;
        const Bytes bytes = fixture_bytes(name);
        const Image image = decode_file(entry.path());
        // Cuts are the whole file, the last two bytes dropped, three quarters, half, the first 60
        // bytes and nothing. The min below keeps the 60-byte cut inside a shorter fixture.
        for (const std::size_t cut : {bytes.size(), bytes.size() - 2, bytes.size() * 3 / 4,
                                      bytes.size() / 2, std::size_t{60}, std::size_t{0}}) {
            const std::filesystem::path path = folder / name;
            write_file(path, std::span(bytes).first(std::min(cut, bytes.size())));
            // Targets come from the uncut decode. A 30 x 20 fixture is drawn at 10 x 6, 61 x 23
            // and 30 x 20; std::max keeps a tiny image at least 1 x 1.
            for (const auto& [width, height] :
                 {std::pair{std::max(1, image.width / 3), std::max(1, image.height / 3)},
                  std::pair{image.width * 2 + 1, image.height + 3},
                  std::pair{image.width, image.height}}) {
                const Outcome whole = whole_redraw(path, width, height);
                const Outcome streamed = streamed_redraw(path, width, height);
                EXPECT_EQ(streamed.error, whole.error) << name << " cut at " << cut;
                // Using EXPECT_TRUE on == keeps a failure message to the name, cut and size
                // instead of printing both byte vectors.
                EXPECT_TRUE(streamed.pixels == whole.pixels)
                    << name << " cut at " << cut << " to " << width << "x" << height;
            }
        }
    }
    // Guards against the loop passing with nothing checked if the fixture folder were empty or
    // unreadable.
    EXPECT_GT(fixtures, 30);
}

// A palette BMP whose pixel data begins past the head that the stream reads first (a gap
// after the colour table) gives the same pixels and the same redraw.
TEST(OpenSource, BmpWithPixelsFarFromItsHeadersGivesTheWholeDecodesBytes) {
    testing::ScratchFolder folder;
    Bytes bytes = fixture_bytes("pal8.bmp");
    // Reads a little-endian 32-bit BMP header field.
    const auto field = [&](std::size_t at) {
        return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
               std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24;
    };
    const auto set_field = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    constexpr std::uint32_t kGap = 70000;
    // Offset 10 holds where the pixel data starts and offset 2 the file size. If the pixels start
    // at 1078, they now start at 71078.
    const std::uint32_t pixels_at = field(10);
    bytes.insert(bytes.begin() + pixels_at, kGap, 0);
    set_field(10, pixels_at + kGap);
    set_field(2, static_cast<std::uint32_t>(bytes.size()));
    write_file(folder / "far.bmp", bytes);

    const Image image = decode_file(folder / "far.bmp");
    EXPECT_EQ(image.bgra, decode_file(decoder_fixture("pal8.bmp")).bgra);
    const Outcome whole = whole_redraw(folder / "far.bmp", 20, 9);
    const Outcome streamed = streamed_redraw(folder / "far.bmp", 20, 9);
    ASSERT_EQ(streamed.error, whole.error);
    EXPECT_TRUE(streamed.pixels == whole.pixels);
    // Decoded whole, so the budget counts the whole image.
    EXPECT_GE(open_source(folder / "far.bmp")->decode_need(), image.bgra.size());
}

// The header's metadata reaches the step after the redraw as the whole decode gives it.
TEST(OpenSource, MetadataIsTheWholeDecodesForEveryTaggedFixture) {
    int files = 0;
    for (const char* folder : {"orientation", "colour"}) {
        for (const auto& entry : std::filesystem::directory_iterator(
                 std::filesystem::path(PIXMERLE_FIXTURES_DIR) / folder)) {
            const std::string name = entry.path().filename().string();
            if (name.ends_with(".expected.png") ||
                !(name.ends_with(".jpg") || name.ends_with(".png") || name.ends_with(".bmp") ||
                  name.ends_with(".gif")))
                continue;
            ++files;
            const ImageMetadata whole = decode_file(entry.path()).metadata;
            // A whole-image codec knows the colour profile once it has decoded, at start().
            const auto source = open_source(entry.path());
            // Started at the image's own size with no reduced scale, so the only thing tested is
            // that the metadata matches.
            source->start(source->width(), source->height(), false);
            const ImageMetadata& streamed = source->metadata();
            EXPECT_EQ(streamed.orientation, whole.orientation) << name;
            EXPECT_EQ(streamed.model, whole.model) << name;
            EXPECT_EQ(streamed.icc_profile, whole.icc_profile) << name;
        }
    }
    EXPECT_GT(files, 20);
}

TEST(OpenSource, MissingFolderOrEmptyFileIsTheWholeDecodesError) {
    testing::ScratchFolder folder;
    write_file(folder / "empty.jpg", {});
    for (const std::filesystem::path& path :
         {folder / "missing.jpg", folder.path(), folder / "empty.jpg"}) {
        const Outcome whole = whole_redraw(path, 4, 4);
        // Without this check, two successful decodes with empty error strings would pass the
        // comparison below.
        ASSERT_FALSE(whole.error.empty()) << path;
        EXPECT_EQ(streamed_redraw(path, 4, 4).error, whole.error);
    }
}

TEST(JpegScale, LargestScaleThatKeepsTwiceTheTargetOnBothSides) {
    // The expected denominator is the largest one listed for which ceil(side / denominator) stays
    // at least twice the target on both sides. It is 1 when none qualifies or the target is empty.
    struct Case {
        int width, height, target_width, target_height, denominator;
    };
    for (const Case& c : std::initializer_list<Case>{
             {6000, 4000, 800, 533, 2},    // 3000 x 2000 is the last with twice the target
             {6000, 4000, 3000, 2000, 1},  // to 50 %: nothing to spare
             {6000, 4000, 375, 250, 8},    // 750 x 500
             {6000, 4000, 376, 250, 4},    // 750 < 752
             {6000, 4000, 100, 2000, 1},   // one side gives no room
             {17, 17, 1, 1, 8},            // ceil(17 / 8) = 3 >= 2
             {15, 15, 2, 2, 4},            // ceil(15 / 8) = 2 is not twice 2; ceil(15 / 4) = 4 is
             {100, 100, 200, 200, 1},      // enlargement
             {100, 100, 0, 5, 1},          // empty target
         })
        EXPECT_EQ(jpeg_scale_denominator(c.width, c.height, c.target_width, c.target_height),
                  c.denominator)
            << c.width << "x" << c.height << " to " << c.target_width << "x" << c.target_height;
}

double psnr(const Bytes& a, const Bytes& b) {
    double squares = 0;
    // a[i] - b[i] is computed as int, so differences never wrap.
    for (std::size_t i = 0; i < a.size(); ++i) squares += (a[i] - b[i]) * (a[i] - b[i]);
    // PSNR in dB with a peak of 255. If every byte differs by 1, the result is 10 * log10(65025),
    // about 48.1. The 1e-9 floor keeps identical inputs from dividing by zero.
    return 10 * std::log10(255.0 * 255.0 * double(a.size()) / std::max(squares, 1e-9));
}

// A large reduction decodes at a reduced scale and stays close to the full-scale redraw.
TEST(OpenSource, LargeReductionOfAJpegDecodesAtReducedScale) {
    testing::ScratchFolder folder;
    testing::JpegRecipe recipe;
    recipe.width = 480;
    recipe.height = 320;
    recipe.quality = 92;
    write_file(
        folder / "photo.jpg", testing::encode_jpeg(recipe, [](int x, int y, std::uint8_t* rgb) {
            // Smooth waves in red and blue and a ramp in green, so the reduced and full decodes
            // can only differ slightly.
            rgb[0] = static_cast<std::uint8_t>(128 + 100 * std::sin(x / 23.0) * std::cos(y / 17.0));
            rgb[1] = static_cast<std::uint8_t>((x * 255) / 480);
            rgb[2] = static_cast<std::uint8_t>(128 + 90 * std::sin((x + y) / 31.0));
        }));
    const auto source = open_source(folder / "photo.jpg");
    source->start(60, 40, true);
    EXPECT_EQ(source->layout().width, 120);  // 1/4: 1/8 would give 60, not twice 60
    EXPECT_EQ(source->layout().height, 80);

    const Outcome reduced = streamed_redraw(folder / "photo.jpg", 60, 40, true);
    const Outcome full = streamed_redraw(folder / "photo.jpg", 60, 40, false);
    ASSERT_EQ(reduced.pixels.size(), full.pixels.size());
    // Differing bytes show that the reduced scale was really used; the PSNR bound then shows the
    // result stayed close.
    EXPECT_NE(reduced.pixels, full.pixels);
    EXPECT_GT(psnr(reduced.pixels, full.pixels), 48.0);
}

}  // namespace
}  // namespace pixmerle
