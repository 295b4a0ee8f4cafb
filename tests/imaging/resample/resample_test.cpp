/*
 * Tests the redraw that resizes a BGRA Image, or rows handed over one at a time, into a
 * white-backed Raster. Each kernel set must give the scalar set's bytes; rows streamed from the
 * top or the bottom must give the whole-image bytes and report only finished rows; source windows
 * must cut and scale in step with the whole redraw; and the fixed-point two-pass result must stay
 * within rounding of a double evaluation of the same tables. Further tests cover table invariants,
 * flat, ramp, checkerboard and mirrored images, alpha over white and zero sizes. Seeded noise
 * keeps runs repeatable.
 */
#include "imaging/resample/resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "imaging/resample/resample_coefficients.h"
#include "imaging/resample/resample_kernels.h"

namespace pixmerle {
namespace {

// Field order matches the bytes of one pixel in Image::bgra.
struct Bgra {
    std::uint8_t b, g, r, a;
};

// The opaque flag is set only when the colour's alpha is 255.
Image flat_image(int width, int height, Bgra colour) {
    Image image{width, height, colour.a == 255, {}};
    for (int i = 0; i < width * height; ++i)
        image.bgra.insert(image.bgra.end(), {colour.b, colour.g, colour.r, colour.a});
    return image;
}

// The seeded generator makes each image repeat across runs; without alpha every fourth byte is
// forced to 255 and the image is marked opaque.
Image noise_image(int width, int height, bool with_alpha, unsigned seed) {
    std::mt19937 random(seed);
    Image image{width, height, !with_alpha,
                std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    for (std::size_t i = 0; i < image.bgra.size(); ++i)
        image.bgra[i] = (i % 4 == 3 && !with_alpha) ? 255 : static_cast<std::uint8_t>(random());
    return image;
}

// Image rows are packed, width * 4 bytes each.
const std::uint8_t* pixel_of(const Image& image, int x, int y) {
    return image.bgra.data() + (std::size_t(y) * image.width + x) * 4;
}
// Goes through row(y) because raster rows lie stride bytes apart.
const std::uint8_t* pixel_of(const Raster& raster, int x, int y) {
    return raster.row(y) + std::size_t(x) * 4;
}

// Defaults to the set fastest_kernels returns.
Raster resized(const Image& source, int width, int height,
               const ResampleKernels& kernels = fastest_kernels()) {
    Raster raster;
    raster.set_size(width, height);
    redraw_with(source, raster, kernels);
    return raster;
}

// Copies stride * height bytes so comparisons cover every row in full.
std::vector<std::uint8_t> bytes_of(const Raster& raster) {
    return {raster.data(), raster.data() + raster.stride() * std::size_t(raster.height())};
}

void expect_fourth_byte_255(const Raster& raster) {
    for (int y = 0; y < raster.height(); ++y)
        for (int x = 0; x < raster.width(); ++x)
            ASSERT_EQ(pixel_of(raster, x, y)[3], 255) << x << "," << y;
}

struct Sizes {
    int source_width, source_height, target_width, target_height;
};

// Formats as 64x48 -> 32x24 for failure messages.
std::string describe(const Sizes& s) {
    return std::to_string(s.source_width) + "x" + std::to_string(s.source_height) + " -> " +
           std::to_string(s.target_width) + "x" + std::to_string(s.target_height);
}

// Shrinks, enlarges, mixed axes, unchanged axes, odd widths (vector tails), sources
// narrower than a filter window and windows a hundred taps wide.
const Sizes kVariedSizes[] = {
    {64, 48, 32, 24}, {61, 47, 17, 9},   {13, 7, 40, 33}, {5, 3, 67, 11}, {100, 30, 37, 71},
    {37, 71, 37, 20}, {90, 23, 41, 23},  {1, 1, 9, 5},    {2, 9, 1, 1},   {3, 2, 3, 2},
    {300, 4, 7, 3},   {257, 3, 1023, 2}, {523, 3, 4, 2},  {2, 401, 3, 5},
};

// The first set must be the scalar one; its output is the reference every set, itself included,
// must match byte for byte.
TEST(ResampleKernels, EverySetGivesTheScalarBytes) {
    const auto sets = supported_kernels();
    ASSERT_EQ(std::string(sets.front().name), "scalar");
    // The seed advances per image so each size and alpha pairing gets different noise.
    unsigned seed = 1;
    for (const Sizes& sizes : kVariedSizes) {
        for (const bool with_alpha : {false, true}) {
            const Image source =
                noise_image(sizes.source_width, sizes.source_height, with_alpha, seed++);
            const Raster reference_raster =
                resized(source, sizes.target_width, sizes.target_height, sets.front());
            expect_fourth_byte_255(reference_raster);
            const auto reference = bytes_of(reference_raster);
            for (const ResampleKernels& set : sets) {
                EXPECT_EQ(bytes_of(resized(source, sizes.target_width, sizes.target_height, set)),
                          reference)
                    << set.name << " " << describe(sizes) << (with_alpha ? " alpha" : " opaque");
            }
        }
    }
}

// Rows handed over one at a time into the redraw's scratch rows, as a decoder does, from
// the top or from the bottom; `may_have_alpha` declares alpha that a decoder cannot yet
// rule out.
class DeliveredRows final : public RowSource {
  public:
    // The layout claims opaque only for an opaque image when may_have_alpha is false, so the
    // redraw must cope with alpha it cannot rule out on rows that turn out opaque.
    DeliveredRows(const Image& image, bool bottom_up, bool may_have_alpha)
        : image_(image),
          layout_{image.width, image.height, image.opaque && !may_have_alpha, bottom_up} {}

    RowLayout layout() const override { return layout_; }

    // Copies the next row into the caller's scratch and returns that scratch; bottom-up delivery
    // starts at the last row, so for height 4 the calls give rows 3, 2, 1, 0.
    const std::uint8_t* next_row(std::uint8_t* scratch) override {
        const int y = layout_.bottom_up ? image_.height - 1 - delivered_ : delivered_;
        ++delivered_;
        std::copy_n(pixel_of(image_, 0, y), std::size_t(image_.width) * 4, scratch);
        return scratch;
    }

    int delivered() const { return delivered_; }

  private:
    // Held by reference: the Image must outlive this object.
    const Image& image_;
    RowLayout layout_;
    int delivered_ = 0;
};

TEST(Resample, RowsDeliveredInEitherStoredOrderGiveTheWholeImageBytes) {
    unsigned seed = 40;
    for (const Sizes& sizes : kVariedSizes) {
        for (const bool with_alpha : {false, true}) {
            const Image source =
                noise_image(sizes.source_width, sizes.source_height, with_alpha, seed++);
            // The reference is the whole-image redraw with the default set.
            const auto reference =
                bytes_of(resized(source, sizes.target_width, sizes.target_height));
            for (const bool bottom_up : {false, true}) {
                DeliveredRows rows(source, bottom_up, /*may_have_alpha=*/true);
                Raster raster;
                raster.set_size(sizes.target_width, sizes.target_height);
                redraw(rows, raster);
                EXPECT_EQ(bytes_of(raster), reference)
                    << describe(sizes) << (with_alpha ? " alpha" : " opaque")
                    << (bottom_up ? " bottom up" : " top down");
                // The redraw may stop early but must never ask for more rows than the source has.
                EXPECT_LE(rows.delivered(), source.height);
            }
        }
    }
}

// Rows reported final are final then: each report's rows already hold the finished
// redraw's bytes. Top-down sources report as they go, bottom-up ones once at the end.
TEST(Resample, ReportedRowsAreAlreadyFinal) {
    unsigned seed = 70;
    for (const Sizes& sizes : kVariedSizes) {
        const Image source = noise_image(sizes.source_width, sizes.source_height, true, seed++);
        const auto reference = bytes_of(resized(source, sizes.target_width, sizes.target_height));
        for (const bool bottom_up : {false, true}) {
            DeliveredRows rows(source, bottom_up, /*may_have_alpha=*/true);
            Raster raster;
            raster.set_size(sizes.target_width, sizes.target_height);
            std::vector<int> reports;
            // Each report gives how many rows from the top are final; those rows are compared with
            // the finished reference at that moment.
            redraw(rows, raster, [&](int final_rows) {
                reports.push_back(final_rows);
                const std::size_t prefix = raster.stride() * std::size_t(final_rows);
                EXPECT_TRUE(std::equal(raster.data(), raster.data() + prefix, reference.begin()))
                    << describe(sizes) << " at " << final_rows;
            });
            ASSERT_FALSE(reports.empty()) << describe(sizes);
            EXPECT_EQ(reports.back(), sizes.target_height) << describe(sizes);
            EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end())) << describe(sizes);
            if (bottom_up)
                EXPECT_EQ(reports.size(), 1u) << describe(sizes);
            else if (sizes.target_height > 8)
                EXPECT_GT(reports.size(), 1u) << describe(sizes);
        }
    }
}

// A window of the source at scale 1 on whole pixels is a plain cut: each pixel copied.
TEST(ResampleWindow, WholePixelWindowAtScaleOneCopiesItsPixels) {
    const Image source = noise_image(23, 40, false, 5);
    for (const bool bottom_up : {false, true}) {
        DeliveredRows rows(source, bottom_up, /*may_have_alpha=*/false);
        Raster raster;
        raster.set_size(9, 6);
        // SourceWindow is x, y, width and height in source pixels here: a 9 x 6 cut from (7, 4)
        // into a 9 x 6 raster is scale 1.
        redraw(rows, SourceWindow{7, 4, 9, 6}, raster, {});
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 9; ++x)
                ASSERT_TRUE(std::equal(pixel_of(raster, x, y), pixel_of(raster, x, y) + 3,
                                       pixel_of(source, x + 7, y + 4)))
                    << x << "," << y << (bottom_up ? " bottom up" : " top down");
        // The rows well below the window are never read.
        if (!bottom_up) EXPECT_LT(rows.delivered(), source.height);
    }
}

// A window whose scale and offset put its output grid on the whole redraw's gives that
// redraw's pixels: 48 x 40 halved to 24 x 20, and its window from (12, 8), 20 x 16
// pixels, halved to 10 x 8 is the whole result's block from (6, 4). Both axes cut, both
// delivery orders, alpha or not.
TEST(ResampleWindow, WindowOnTheWholeRedrawsGridGivesItsPixels) {
    for (const bool with_alpha : {false, true}) {
        const Image source = noise_image(48, 40, with_alpha, 9);
        const Raster whole = resized(source, 24, 20);
        for (const bool bottom_up : {false, true}) {
            DeliveredRows rows(source, bottom_up, /*may_have_alpha=*/with_alpha);
            Raster raster;
            raster.set_size(10, 8);
            redraw(rows, SourceWindow{12, 8, 20, 16}, raster, {});
            for (int y = 0; y < 8; ++y)
                ASSERT_TRUE(
                    std::equal(raster.row(y), raster.row(y) + 10 * 4, pixel_of(whole, 6, y + 4)))
                    << "row " << y << (with_alpha ? " alpha" : " opaque")
                    << (bottom_up ? " bottom up" : " top down");
        }
    }
}

// The whole source as the window is the plain redraw, byte for byte.
TEST(ResampleWindow, WholeSourceWindowIsThePlainRedraw) {
    unsigned seed = 90;
    for (const Sizes& sizes : kVariedSizes) {
        const Image source = noise_image(sizes.source_width, sizes.source_height, true, seed++);
        Raster raster;
        raster.set_size(sizes.target_width, sizes.target_height);
        // whole_source builds the window covering the source's full width and height.
        redraw(source, whole_source({source.width, source.height}), raster);
        EXPECT_EQ(bytes_of(raster),
                  bytes_of(resized(source, sizes.target_width, sizes.target_height)))
            << describe(sizes);
    }
}

// A fractional window: the cut of a flat image stays flat, and a window a fraction of a
// row high (a thin source filling a wide box) still draws every pixel.
TEST(ResampleWindow, FractionalWindowsDrawEveryPixel) {
    const Image flat = flat_image(30, 20, {10, 120, 240, 255});
    Raster raster;
    raster.set_size(17, 11);
    // A flat source gives its colour whatever the weights, so green must stay exactly 120 across
    // the window's fractional edges.
    redraw(flat, SourceWindow{3.25, 1.5, 21.5, 13.9}, raster);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 17; ++x) ASSERT_EQ(pixel_of(raster, x, y)[1], 120) << x << "," << y;
    raster.set_size(100, 1);
    // 0.03 source rows, from 9.985 to 10.015, fill the single output row; the last pixel must
    // still be drawn, with red 240.
    redraw(flat, SourceWindow{0, 9.985, 30, 0.03}, raster);
    expect_fourth_byte_255(raster);
    EXPECT_EQ(pixel_of(raster, 99, 0)[2], 240);
}

// The filter evaluated directly in two dimensions, in floating point, from the same
// weights: what the streamed two-pass fixed-point version must match within rounding.
double direct_filter(const Image& source, const AxisTable& across, const AxisTable& down, int x,
                     int y, int channel) {
    double sum = 0.0;
    for (int ky = 0; ky < down.taps; ++ky)
        for (int kx = 0; kx < across.taps; ++kx) {
            // Indices past the last sample are clamped to it.
            const int sx = std::min(across.first[x] + kx, source.width - 1);
            const int sy = std::min(down.first[y] + ky, source.height - 1);
            const std::uint8_t* p = source.bgra.data() + (std::size_t(sy) * source.width + sx) * 4;
            // Colour is premultiplied in double, c * a / 255, without the byte rounding the redraw
            // applies.
            const double premultiplied = channel == 3 ? p[3] : p[channel] * p[3] / 255.0;
            sum += across.weights[std::size_t(x) * across.taps + kx] *
                   down.weights[std::size_t(y) * down.taps + ky] * premultiplied;
        }
    // Both weights are scaled by kWeightOne, so their product carries its square.
    return sum / (double(kWeightOne) * kWeightOne);
}

TEST(Resample, MatchesTheFilterEvaluatedDirectly) {
    for (const Sizes& sizes : {Sizes{61, 47, 17, 30}, Sizes{20, 13, 45, 50}, Sizes{64, 64, 32, 32},
                               Sizes{9, 40, 30, 7}}) {
        for (const bool with_alpha : {false, true}) {
            // Mid-range samples keep the overshoot of the negative lobes inside 0..255, where
            // the two passes need not clamp in between.
            Image source = noise_image(sizes.source_width, sizes.source_height, with_alpha, 11);
            // Maps each byte into 48..208 (0 to 48, 255 to 208); alpha is remapped only when the
            // image has alpha, so opaque images stay opaque.
            for (std::size_t i = 0; i < source.bgra.size(); ++i)
                if (with_alpha || i % 4 != 3)
                    source.bgra[i] = static_cast<std::uint8_t>(48 + source.bgra[i] * 160 / 255);
            // A tap multiple of 1 adds no padding taps, and windows stay in source order.
            const AxisTable across = build_axis_table(source.width, sizes.target_width, 1, false);
            const AxisTable down = build_axis_table(source.height, sizes.target_height, 1, false);
            const Raster raster = resized(source, sizes.target_width, sizes.target_height);
            for (int y = 0; y < raster.height(); ++y)
                for (int x = 0; x < raster.width(); ++x) {
                    const double alpha =
                        std::clamp(direct_filter(source, across, down, x, y, 3), 0.0, 255.0);
                    for (int c = 0; c < 3; ++c) {
                        // Expected colour is the premultiplied sum plus the uncovered white, 255 -
                        // alpha, capped at 255 and rounded.
                        const double expected = std::round(std::min(
                            255.0, direct_filter(source, across, down, x, y, c) + 255 - alpha));
                        // Alpha cases allow 2 levels because colour and alpha are each rounded
                        // before they meet.
                        ASSERT_NEAR(pixel_of(raster, x, y)[c], expected, with_alpha ? 2.0 : 1.0)
                            << describe(sizes) << (with_alpha ? " alpha " : " opaque ") << x << ","
                            << y;
                    }
                }
        }
    }
}

TEST(AxisTable, WindowsSumToOneAndStayWhereTheCallersReadThem) {
    // From 6000 to 800 the window is about thirty taps wide; 1 to 5, 5 to 1 and 2 to 2 cover tiny
    // and identity axes.
    const std::pair<int, int> axes[] = {{6000, 3000}, {6000, 800}, {800, 6000}, {7, 3},
                                        {3, 7},       {1, 5},      {5, 1},      {2, 2}};
    for (const auto& [source, target] : axes) {
        for (const bool inside : {false, true}) {
            const AxisTable table = build_axis_table(source, target, 4, inside);
            // Tables built with multiple 4 pad every window to a multiple of 4 taps.
            ASSERT_EQ(table.taps % 4, 0);
            for (int i = 0; i < target; ++i) {
                const auto* weights = table.weights.data() + std::size_t(i) * table.taps;
                int sum = 0;
                for (int k = 0; k < table.taps; ++k) sum += weights[k];
                // The fixed-point weights of each window must sum exactly to kWeightOne, so a flat
                // image keeps its value.
                EXPECT_EQ(sum, kWeightOne) << source << "->" << target << " output " << i;
                EXPECT_GE(table.first[i], 0);
                // Windows kept inside must end within the source, or within taps when the source
                // is shorter than a window, as for 1 to 5.
                if (inside) EXPECT_LE(table.first[i] + table.taps, std::max(source, table.taps));
                // Windows in source order must start no earlier than the previous one.
                if (!inside && i > 0) EXPECT_GE(table.first[i], table.first[i - 1]) << "ring order";
            }
        }
    }
}

TEST(Resample, FlatImageStaysFlatToTheByte) {
    const Bgra colour{10, 200, 77, 255};
    for (const Sizes& sizes : kVariedSizes) {
        const Raster raster = resized(flat_image(sizes.source_width, sizes.source_height, colour),
                                      sizes.target_width, sizes.target_height);
        for (int y = 0; y < raster.height(); ++y)
            for (int x = 0; x < raster.width(); ++x) {
                const std::uint8_t* p = pixel_of(raster, x, y);
                // Exact equality: a one-level drift in any byte fails.
                ASSERT_TRUE(p[0] == 10 && p[1] == 200 && p[2] == 77 && p[3] == 255)
                    << describe(sizes) << " " << x << "," << y;
            }
    }
}

// A linear ramp, sampled at the aligned centres, is what any interpolating filter must
// give back away from the edges (the cubic reproduces straight lines). Run along each axis.
TEST(Resample, RampStaysAMonotoneRampCloseToTheIdeal) {
    for (const bool along_x : {true, false}) {
        // 256 samples valued 0 to 255 along one axis, 3 across the other.
        Image ramp{along_x ? 256 : 3, along_x ? 3 : 256, true, {}};
        for (int y = 0; y < ramp.height; ++y)
            for (int x = 0; x < ramp.width; ++x) {
                const auto v = static_cast<std::uint8_t>(along_x ? x : y);
                ramp.bgra.insert(ramp.bgra.end(), {v, v, v, 255});
            }
        for (const int length : {100, 255, 600}) {
            const Raster raster = along_x ? resized(ramp, length, 5) : resized(ramp, 5, length);
            const auto value_at = [&](int i, int across) {
                return along_x ? pixel_of(raster, i, across)[1] : pixel_of(raster, across, i)[1];
            };
            // Source samples per target sample; for length 100 it is 2.56.
            const double scale = 256.0 / length;
            // Target pixels within the kernel's reach of an edge skip the ideal check: reach is 2
            // * stretch source samples, divided by scale into target pixels, plus one; for length
            // 600 that is ceil(2 / 0.4267) + 1 = 6.
            const int margin = static_cast<int>(std::ceil(2 * std::max(1.0, scale) / scale)) + 1;
            for (int across = 0; across < 5; ++across)
                for (int i = 0; i < length; ++i) {
                    // Monotonicity is checked everywhere, edges included.
                    if (i > 0)
                        ASSERT_GE(value_at(i, across), value_at(i - 1, across))
                            << length << " at " << i;
                    if (i >= margin && i < length - margin)
                        ASSERT_NEAR(value_at(i, across), (i + 0.5) * scale - 0.5, 1.0)
                            << (along_x ? "x " : "y ") << length << " at " << i;
                }
        }
    }
}

TEST(Resample, FineCheckerboardShrinksToEvenGrey) {
    Image board{64, 64, true, {}};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Neighbouring pixels alternate 0 and 255; every shrunk output must land within 3 of
            // their mean 127.5.
            const std::uint8_t v = (x + y) % 2 ? 255 : 0;
            board.bgra.insert(board.bgra.end(), {v, v, v, 255});
        }
    for (const Sizes sizes : {Sizes{64, 64, 16, 16}, Sizes{64, 64, 21, 13}, Sizes{64, 64, 5, 31}}) {
        const Raster raster = resized(board, sizes.target_width, sizes.target_height);
        for (int y = 0; y < raster.height(); ++y)
            for (int x = 0; x < raster.width(); ++x)
                ASSERT_NEAR(pixel_of(raster, x, y)[0], 127.5, 3.0)
                    << describe(sizes) << " " << x << "," << y;
    }
}

TEST(Resample, MirroredSourceGivesMirroredResult) {
    for (const Sizes& sizes : {Sizes{31, 20, 12, 45}, Sizes{40, 40, 17, 9}}) {
        const Image source = noise_image(sizes.source_width, sizes.source_height, true, 7);
        Image mirrored = source;
        // Builds a left-right mirror by copying each row's pixels in reverse order.
        for (int y = 0; y < source.height; ++y)
            for (int x = 0; x < source.width; ++x)
                std::copy_n(pixel_of(source, source.width - 1 - x, y), 4,
                            mirrored.bgra.begin() + (std::ptrdiff_t(y) * source.width + x) * 4);
        const Raster straight = resized(source, sizes.target_width, sizes.target_height);
        const Raster flipped = resized(mirrored, sizes.target_width, sizes.target_height);
        // Output x of the mirrored redraw is compared with width - 1 - x of the plain one, within
        // 1 level.
        for (int y = 0; y < straight.height(); ++y)
            for (int x = 0; x < straight.width(); ++x)
                for (int c = 0; c < 4; ++c)
                    ASSERT_NEAR(pixel_of(flipped, x, y)[c],
                                pixel_of(straight, straight.width() - 1 - x, y)[c], 1)
                        << describe(sizes) << " " << x << "," << y;
    }
}

// Enlarging three times puts every third target centre exactly on a source centre.
TEST(Resample, IntegerEnlargementPassesThroughTheSourceSamples) {
    const Image source = noise_image(9, 6, false, 3);
    // At 9 to 27 the scale is 1/3; target 3x + 1 has source position (3x + 1.5) / 3 - 0.5 = x,
    // exactly on source sample x.
    const Raster raster = resized(source, 27, 18);
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(pixel_of(raster, 3 * x + 1, 3 * y + 1)[c], pixel_of(source, x, y)[c], 1)
                    << x << "," << y;
}

TEST(Resample, UnchangedSizeGivesTheSourceOverWhite) {
    for (const bool with_alpha : {false, true}) {
        const Image source = noise_image(23, 11, with_alpha, 5);
        const Raster raster = resized(source, 23, 11);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 23; ++x) {
                const std::uint8_t* in = pixel_of(source, x, y);
                for (int c = 0; c < 3; ++c) {
                    // Premultiplied colour plus uncovered white; opaque sources must match
                    // exactly.
                    const double expected = in[c] * in[3] / 255.0 + 255 - in[3];
                    ASSERT_NEAR(pixel_of(raster, x, y)[c], expected, with_alpha ? 1.0 : 0.0)
                        << x << "," << y;
                }
            }
        expect_fourth_byte_255(raster);
    }
}

// Magenta under alpha 0 beside opaque green: only green and white may appear, so blue and
// red stay equal, green stays full, and the transparent side is pure white.
TEST(Resample, ColourUnderAlphaZeroNeverLeaks) {
    // Left half magenta (B 255, G 0, R 255) under alpha 0, right half opaque green.
    Image source{40, 10, false, {}};
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 40; ++x)
            source.bgra.insert(source.bgra.end(),
                               x < 20 ? std::initializer_list<std::uint8_t>{255, 0, 255, 0}
                                      : std::initializer_list<std::uint8_t>{0, 255, 0, 255});
    for (const Sizes& sizes : {Sizes{40, 10, 13, 7}, Sizes{40, 10, 97, 23}}) {
        const Raster raster = resized(source, sizes.target_width, sizes.target_height);
        for (int y = 0; y < raster.height(); ++y)
            for (int x = 0; x < raster.width(); ++x) {
                const std::uint8_t* p = pixel_of(raster, x, y);
                // Only white and green may blend, so blue equals red and green stays 255.
                ASSERT_TRUE(p[0] == p[2] && p[1] == 255) << describe(sizes) << " " << x << "," << y;
                // The target's left quarter lies beyond the kernel's reach from the border at
                // source x 20: at 40 to 13, output 2 centres at 7.2 and reaches only about 13.4,
                // so it must be pure white.
                if (x < raster.width() / 4) ASSERT_EQ(p[0], 255) << x << "," << y;
            }
        expect_fourth_byte_255(raster);
    }
}

TEST(Resample, PartlyTransparentColourIsLaidOverWhite) {
    // Alpha from 1 to 254 covers the near-transparent and near-opaque ends.
    for (const int alpha : {1, 64, 128, 200, 254}) {
        const Bgra colour{0, 100, 200, static_cast<std::uint8_t>(alpha)};
        const Raster raster = resized(flat_image(7, 5, colour), 3, 11);
        for (int y = 0; y < raster.height(); ++y)
            for (int x = 0; x < raster.width(); ++x) {
                const std::uint8_t* p = pixel_of(raster, x, y);
                const int channels[] = {colour.b, colour.g, colour.r};
                for (int c = 0; c < 3; ++c)
                    ASSERT_NEAR(p[c], channels[c] * alpha / 255.0 + 255 - alpha, 1.0)
                        << "alpha " << alpha;
                ASSERT_EQ(p[3], 255);
            }
    }
}

TEST(Resample, ZeroSidedSourceOrTargetIsHandled) {
    const Image filled = flat_image(4, 4, {1, 2, 3, 255});
    for (const Sizes& sizes : {Sizes{0, 0, 4, 3}, Sizes{0, 5, 4, 3}, Sizes{5, 0, 4, 3}}) {
        Raster raster;
        raster.set_size(4, 3);
        redraw(filled, raster);  // leaves something other than white
        // A zero-sided source must leave the raster wholly white, overwriting the earlier redraw.
        redraw(Image{sizes.source_width, sizes.source_height, true, {}}, raster);
        for (const std::uint8_t byte : bytes_of(raster)) ASSERT_EQ(byte, 255) << describe(sizes);
    }
    // Zero-sided targets: the redraw must run without throwing and leave the raster empty.
    for (const auto& [width, height] : {std::pair{0, 7}, std::pair{7, 0}, std::pair{0, 0}}) {
        Raster raster;
        raster.set_size(width, height);
        redraw(filled, raster);
        EXPECT_TRUE(raster.empty());
    }
}

}  // namespace
}  // namespace pixmerle
