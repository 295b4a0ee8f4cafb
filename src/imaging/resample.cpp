#include "imaging/resample.h"

#include <algorithm>
#include <cstring>

#include "base/error.h"
#include "imaging/resample_alpha.h"
#include "imaging/resample_coefficients.h"
#include "imaging/resample_kernels.h"

namespace pixmerle {
namespace {

std::size_t to_size(int value) { return static_cast<std::size_t>(value); }

// Source rows as the horizontal pass reads them: `span` readable pixels, premultiplied
// when the source has alpha. Opaque rows that are wide enough are read in place; the
// others go through one staging row per row of a pass, whose tail stays zero.
class SourceRows {
  public:
    SourceRows(const Image& image, int span)
        : image_(image),
          span_(to_size(span)),
          in_place_(image.opaque && span == image.width),
          staging_(in_place_ ? 0 : kRowsPerPass * span_ * 4, 0) {}

    const std::uint8_t* row(int y, int slot) {
        const std::uint8_t* pixels = image_.bgra.data() + to_size(y) * to_size(image_.width) * 4;
        if (in_place_) return pixels;
        std::uint8_t* staged = staging_.data() + to_size(slot) * span_ * 4;
        if (image_.opaque)
            std::memcpy(staged, pixels, to_size(image_.width) * 4);
        else
            premultiply_row(pixels, to_size(image_.width), staged);
        return staged;
    }

  private:
    const Image& image_;
    std::size_t span_;
    bool in_place_;
    std::vector<std::uint8_t> staging_;
};

// The horizontal pass, kRowsPerPass source rows at a time. A width that does not change is
// the identity, so those rows are copied.
class HorizontalPass {
  public:
    HorizontalPass(const Image& image, int target_width, const ResampleKernels& kernels)
        : image_(image),
          target_width_(target_width),
          kernel_(kernels.horizontal),
          table_(image.width == target_width
                     ? AxisTable{}
                     : build_axis_table(image.width, target_width, kHorizontalTapMultiple, true)),
          rows_(image, std::max(image.width, table_.taps)) {}

    // Source rows first .. first + kRowsPerPass - 1, the last ones clamped to the last
    // source row, into the rows that out(y) names.
    template <typename OutputRow>
    void run(int first, OutputRow out) {
        const std::uint8_t* sources[kRowsPerPass];
        std::uint8_t* outs[kRowsPerPass];
        for (int r = 0; r < kRowsPerPass; ++r) {
            const int y = std::min(first + r, image_.height - 1);
            sources[r] = y == first + r ? rows_.row(y, r) : sources[r - 1];
            outs[r] = out(y);
        }
        if (table_.taps == 0) {
            for (int r = 0; r < kRowsPerPass; ++r)
                std::memcpy(outs[r], sources[r], to_size(image_.width) * 4);
            return;
        }
        kernel_(sources, outs, table_.first.data(), table_.weights.data(), table_.taps,
                target_width_);
    }

  private:
    const Image& image_;
    int target_width_;
    HorizontalKernel kernel_;
    AxisTable table_;
    SourceRows rows_;
};

void finish_row(const Image& source, std::uint8_t* row, int width) {
    if (!source.opaque) composite_over_white(row, to_size(width));
}

// A height that does not change is the identity: each filtered row is a target row.
void redraw_same_height(const Image& source, Raster& target, HorizontalPass& horizontal) {
    for (int y = 0; y < target.height(); y += kRowsPerPass) {
        horizontal.run(y, [&](int row) { return target.row(row); });
        for (int row = y; row < std::min(y + kRowsPerPass, target.height()); ++row)
            finish_row(source, target.row(row), target.width());
    }
}

// Streams horizontally filtered rows through a ring just deep enough for one vertical
// window plus the rows a pass produces beyond it, so memory stays a few rows wide.
void redraw_through_ring(const Image& source, Raster& target, HorizontalPass& horizontal,
                         const ResampleKernels& kernels) {
    const AxisTable vertical =
        build_axis_table(source.height, target.height(), kVerticalTapMultiple, false);
    const std::size_t taps = to_size(vertical.taps);
    const int ring_rows = std::min(vertical.taps + kRowsPerPass - 1, source.height);
    const std::size_t row_bytes = target.stride();
    std::vector<std::uint8_t> ring(to_size(ring_rows) * row_bytes);
    const auto ring_row = [&](int y) { return ring.data() + to_size(y % ring_rows) * row_bytes; };
    std::vector<const std::uint8_t*> window(taps);

    int produced = 0;
    for (int y = 0; y < target.height(); ++y) {
        const int first = vertical.first[to_size(y)];
        const int end = std::min(first + vertical.taps, source.height);
        for (; produced < end; produced += kRowsPerPass) horizontal.run(produced, ring_row);
        // Padding taps carry zero weight; they point at the last row of the window.
        for (std::size_t k = 0; k < taps; ++k)
            window[k] = ring_row(std::min(first + static_cast<int>(k), end - 1));
        kernels.vertical(window.data(), vertical.weights.data() + to_size(y) * taps, vertical.taps,
                         row_bytes, target.row(y));
        finish_row(source, target.row(y), target.width());
    }
}

}  // namespace

void redraw_with(const Image& source, Raster& target, const ResampleKernels& kernels) {
    if (target.empty()) return;
    if (source.width <= 0 || source.height <= 0) {
        target.fill_white();
        return;
    }
    allocation_failure_as_error([&] {
        HorizontalPass horizontal(source, target.width(), kernels);
        if (source.height == target.height())
            redraw_same_height(source, target, horizontal);
        else
            redraw_through_ring(source, target, horizontal, kernels);
    });
}

void redraw(const Image& source, Raster& target) { redraw_with(source, target, fastest_kernels()); }

}  // namespace pixmerle
