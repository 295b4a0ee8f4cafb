// Animations kept as animations: each composed frame against Pillow's composition of the
// source resized with BICUBIC (tests/fixtures/animations/reference.py), frame counts,
// delays and plays kept, the default and single frames untouched, and the limit on
// composed pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "batch/run/batch_run.h"
#include "batch/run/image_pipeline.h"
#include "batch/sample_files.h"
#include "codecs/open_source.h"

namespace pixmerle {
namespace {

using namespace testing_files;
using testing::ScratchFolder;
namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(PIXMERLE_FIXTURES_DIR) / "animations";

struct Reference {
    std::string name;
    int width = 0, height = 0, frames = 0;
    std::string loop;  // as Pillow reads it: "none" or the stored count
    std::vector<int> delays_ms;
};

std::vector<Reference> references() {
    std::ifstream in(kFixtures / "references.txt");
    std::vector<Reference> all;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Reference r;
        fields >> r.name >> r.width >> r.height >> r.frames >> r.loop;
        for (int delay; fields >> delay;) r.delays_ms.push_back(delay);
        all.push_back(r);
    }
    return all;
}

// How often a viewer plays the source through, from the count its file stores.
int plays_of(const Reference& r) {
    if (r.loop == "none") return 1;
    const int stored = std::stoi(r.loop);
    const bool gif = r.name.ends_with(".gif");
    return gif && stored != 0 ? stored + 1 : stored;
}

// PSNR of the colour of `canvas` against frame `index` of the stacked reference.
double psnr(const Image& canvas, const Image& strip, int index) {
    const std::size_t frame_bytes = canvas.bgra.size();
    const std::uint8_t* expected =
        strip.bgra.data() + frame_bytes * static_cast<std::size_t>(index);
    double sum = 0;
    for (std::size_t i = 0; i < frame_bytes; ++i) {
        if (i % 4 == 3) continue;
        const double d = double(canvas.bgra[i]) - double(expected[i]);
        sum += d * d;
    }
    const double mse = sum / (double(frame_bytes) * 3 / 4);
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

ImageSettings keeping(std::optional<ImageFormat> format = std::nullopt) {
    ImageSettings settings;
    settings.keep_animations = true;
    settings.output_format = format;
    return settings;
}

const ResizeRule kHalf{ResizeMode::Percent, "50", "50", ChosenSide::Width};

TEST(KeptAnimation, FramesDelaysAndPlaysMatchPillowsComposition) {
    struct Case {
        const char* source;
        std::optional<ImageFormat> output;
        double least_psnr;
    };
    const Case cases[] = {
        {"disposal_none.gif", std::nullopt, 30},
        {"disposal_background.gif", std::nullopt, 30},
        {"disposal_previous.gif", std::nullopt, 30},
        {"local_palettes.gif", std::nullopt, 30},
        {"many_frames.gif", std::nullopt, 30},
        {"lossless.webp", std::nullopt, 40},
        {"lossy.webp", std::nullopt, 30},
        {"from_gif.webp", std::nullopt, 40},
        // LZW codes of 12 bits, which giflib refuses.
        {"wide_codes.gif", std::nullopt, 30},
        // An AVIF sequence (libavif) against avifdec's frames, kept as one and converted.
        {"sequence.avifs", std::nullopt, 30},
        {"sequence.avifs", ImageFormat::Gif, 30},
        {"sequence.avifs", ImageFormat::Webp, 30},
        // GIF to lossy WebP: 4:2:0 chroma blurs orange on white in so small a canvas.
        {"disposal_background.gif", ImageFormat::Webp, 25},
        {"lossless.webp", ImageFormat::Gif, 30},
    };
    const std::vector<Reference> all = references();
    ScratchFolder scratch;
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const auto reference = std::ranges::find(all, std::string(c.source), &Reference::name);
        ASSERT_NE(reference, all.end());
        const fs::path out = scratch.make_folder(std::to_string(run++));
        Raster raster;
        ASSERT_EQ(
            resize_image_file(kFixtures / c.source, out.string(), kHalf, raster, keeping(c.output)),
            ImageOutcome::Written);
        const fs::path written = names_in(out).size() == 1 ? out / names_in(out)[0] : fs::path();
        const std::unique_ptr<AnimationReader> result = open_animation_source(written);
        ASSERT_NE(result, nullptr);
        const AnimationHeader& header = result->header();
        EXPECT_EQ(header.width, reference->width);
        EXPECT_EQ(header.height, reference->height);
        ASSERT_EQ(header.frame_count, reference->frames);
        EXPECT_EQ(header.plays, plays_of(*reference));

        const Image strip = decode_file(kFixtures / (std::string(c.source) + ".frames.png"));
        AnimationFrame frame;
        for (int i = 0; i < reference->frames; ++i) {
            ASSERT_TRUE(result->next(frame)) << i;
            EXPECT_EQ(frame.delay_ms, reference->delays_ms[static_cast<std::size_t>(i)]) << i;
            EXPECT_GE(psnr(*frame.canvas, strip, i), c.least_psnr) << "frame " << i;
        }
        EXPECT_FALSE(result->next(frame));
    }
}

TEST(KeptAnimation, LosslessWebpStaysLossless) {
    ScratchFolder scratch;
    Raster raster;
    resize_image_file(kFixtures / "lossless.webp", scratch.path().string(), kHalf, raster,
                      keeping());
    EXPECT_TRUE(open_animation_source(scratch / "lossless.webp")->lossless_coding());
    resize_image_file(kFixtures / "lossy.webp", scratch.path().string(), kHalf, raster, keeping());
    EXPECT_FALSE(open_animation_source(scratch / "lossy.webp")->lossless_coding());
}

// The frames of an animated WebP are coded as the output settings say, as a still WebP's:
// lossless or lossy whatever the source, and at the chosen quality.
TEST(KeptAnimation, WebpFramesFollowTheChosenQualityAndCoding) {
    struct Case {
        const char* source;
        int quality;
        std::optional<bool> lossless;
        bool lossless_written;
    };
    const Case cases[] = {
        {"local_palettes.gif", 20, std::nullopt, false},
        {"local_palettes.gif", 90, std::nullopt, false},
        {"local_palettes.gif", 90, true, true},
        {"lossless.webp", 90, false, false},
        {"lossy.webp", 90, true, true},
    };
    const std::vector<Reference> all = references();
    ScratchFolder scratch;
    std::vector<std::uintmax_t> sizes;
    std::vector<double> least_psnr;
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(run));
        ImageSettings settings = keeping(ImageFormat::Webp);
        settings.encode.quality = c.quality;
        settings.encode.lossless = c.lossless;
        const fs::path out = scratch.make_folder(std::to_string(run++));
        Raster raster;
        ASSERT_EQ(resize_image_file(kFixtures / c.source, out.string(), kHalf, raster, settings),
                  ImageOutcome::Written);
        const fs::path written = out / fs::path(c.source).replace_extension(".webp");
        sizes.push_back(fs::file_size(written));
        const std::unique_ptr<AnimationReader> result = open_animation_source(written);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->lossless_coding(), c.lossless_written);
        const Image strip = decode_file(kFixtures / (std::string(c.source) + ".frames.png"));
        double least = 99;
        AnimationFrame frame;
        for (int i = 0; result->next(frame); ++i)
            least = std::min(least, psnr(*frame.canvas, strip, i));
        least_psnr.push_back(least);
    }
    // Quality 20 against 90, and lossless against quality 90, on the same frames.
    EXPECT_LT(sizes[0], sizes[1]);
    EXPECT_LT(least_psnr[0], least_psnr[1]);
    EXPECT_GT(least_psnr[2], least_psnr[1]);
    EXPECT_GE(least_psnr[2], 40);
}

// A single-frame GIF is a still picture whatever the setting; by default an animation is
// its first frame, as it always was.
TEST(KeptAnimation, StillPicturesAndTheDefaultWriteTheStillGif) {
    ScratchFolder scratch;
    Raster raster;
    const fs::path kept = scratch.make_folder("kept");
    const fs::path plain = scratch.make_folder("plain");
    for (const char* name : {"single.gif", "disposal_none.gif"}) {
        resize_image_file(kFixtures / name, kept.string(), kHalf, raster, keeping());
        resize_image_file(kFixtures / name, plain.string(), kHalf, raster);
    }
    EXPECT_EQ(read_bytes(kept / "single.gif"), read_bytes(plain / "single.gif"));
    const Bytes first_frame = read_bytes(plain / "disposal_none.gif");
    EXPECT_EQ(std::string(first_frame.begin(), first_frame.begin() + 6), "GIF87a");
    EXPECT_EQ(open_animation_source(plain / "disposal_none.gif")->header().frame_count, 1);
}

// The rows told, in any order: the publisher names outputs, and tells them, as their syncs
// end.
class FirstFrameListener : public BatchRunListener {
  public:
    void first_frame_only(std::size_t index) override { told.insert(index); }
    std::multiset<std::size_t> told;
};

TEST(KeptAnimation, FirstFrameOnlyIsToldForAnimatedSourcesWrittenStill) {
    struct Case {
        ImageSettings settings;
        std::multiset<std::size_t> told;
    };
    ImageSettings to_png = keeping(ImageFormat::Png);
    const Case cases[] = {
        {ImageSettings{}, {0, 2, 3, 4}},  // the default: every animation
        {keeping(), {}},                  // kept as animations
        {to_png, {0, 2, 3, 4}},           // kept, but PNG holds no animation
    };
    int run = 0;
    for (const Case& c : cases) {
        ScratchFolder scratch;
        BatchRequest request;
        request.sources = {kFixtures / "disposal_none.gif", kFixtures / "single.gif",
                           kFixtures / "lossy.webp", kFixtures / "wide_codes.gif",
                           kFixtures / "sequence.avifs"};
        request.output_dir_text = scratch.path().string();
        request.rule = kHalf;
        request.jobs = 1;
        request.image = c.settings;
        FirstFrameListener listener;
        EXPECT_EQ(run_batch(request, listener).written, 5);
        EXPECT_EQ(listener.told, c.told) << "case " << run++;
    }
}

// A GIF of `frames` frames of one pixel each on a `width` x `height` screen.
Bytes tiny_frames_gif(int width, int height, int frames) {
    Bytes gif = {'G',
                 'I',
                 'F',
                 '8',
                 '9',
                 'a',
                 static_cast<std::uint8_t>(width),
                 static_cast<std::uint8_t>(width >> 8),
                 static_cast<std::uint8_t>(height),
                 static_cast<std::uint8_t>(height >> 8),
                 0x80,
                 0,
                 0,
                 0,
                 0,
                 0,
                 255,
                 255,
                 255};  // a global table of black and white
    for (int i = 0; i < frames; ++i) {
        // One pixel of index (i % 2), LZW at code size 2: clear, the index, end.
        gif.insert(gif.end(), {0x21, 0xF9, 4, 4, 1, 0, 0, 0});
        gif.insert(gif.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2,
                               static_cast<std::uint8_t>(0x04 | (i % 2) << 3 | 0x40), 0x01, 0});
    }
    gif.push_back(0x3B);
    return gif;
}

void write_bytes(const fs::path& file, const Bytes& bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

TEST(KeptAnimation, TenThousandTinyFramesStayCheap) {
    ScratchFolder scratch;
    write_bytes(scratch / "blink.gif", tiny_frames_gif(1, 1, 10000));
    const fs::path out = scratch.make_folder("out");
    Raster raster;
    const ResizeRule same{ResizeMode::Percent, "100", "100", ChosenSide::Width};
    ASSERT_EQ(resize_image_file(scratch / "blink.gif", out.string(), same, raster, keeping()),
              ImageOutcome::Written);
    const std::unique_ptr<AnimationReader> result = open_animation_source(out / "blink.gif");
    EXPECT_EQ(result->header().frame_count, 10000);
    AnimationFrame frame;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(result->next(frame));
        EXPECT_EQ(frame.canvas->bgra[0], i % 2 == 0 ? 0 : 255) << i;
        EXPECT_EQ(frame.delay_ms, 10);
    }
}

TEST(KeptAnimation, TooManyComposedPixelsAreRefusedBeforeAnyDecoding) {
    ScratchFolder scratch;
    // 9 frames of a 16384 x 16384 screen: within the canvas limit, beyond 2^31 in all.
    write_bytes(scratch / "bomb.gif", tiny_frames_gif(16384, 16384, 9));
    try {
        prepare_image(scratch / "bomb.gif", scratch / "out.gif", kHalf, keeping());
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot decode image \"" + (scratch / "bomb.gif").string() +
                      "\". Animation too large: 9 frames of 16384 x 16384 pixels exceed 2^31 "
                      "composed pixels");
    }
    // Eight such frames are within it.
    write_bytes(scratch / "eight.gif", tiny_frames_gif(16384, 16384, 8));
    EXPECT_NE(prepare_image(scratch / "eight.gif", scratch / "out.gif", kHalf, keeping()).animation,
              nullptr);
}

}  // namespace
}  // namespace pixmerle
