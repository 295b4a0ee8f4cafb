#include "imaging/resample/resample.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "base/error.h"
#include "imaging/resample/resample_alpha.h"
#include "imaging/resample/resample_coefficients.h"
#include "imaging/resample/resample_kernels.h"

namespace pixmerle {
namespace {

std::size_t to_size(int value) { return static_cast<std::size_t>(value); }

bool whole_axis(AxisSpan span, int size) { return span.start == 0.0 && span.length == size; }

// Source rows as the horizontal pass reads them: `span` readable pixels, premultiplied
// when the source has alpha. Rows the source lends that are opaque and wide enough are
// read in place; the others are decoded into, or copied to, one staging row per row of a
// pass, whose tail stays zero.
class SourceRows {
  public:
    SourceRows(RowSource& source, const RowLayout& layout, int span, const ImageWork& work)
        : source_(source),
          work_(work),
          width_(to_size(layout.width)),
          span_(to_size(span)),
          opaque_(layout.opaque),
          staging_(kRowsPerPass * span_ * 4, 0) {}

    const std::uint8_t* next(int slot) {
        // A large shrink reads many source rows per target row: a stop is seen between them.
        work_.check_stop();
        std::uint8_t* staged = staging_.data() + to_size(slot) * span_ * 4;
        const std::uint8_t* pixels = source_.next_row(staged);
        if (!opaque_) {
            premultiply_row(pixels, width_, staged);
            return staged;
        }
        if (pixels == staged || span_ == width_) return pixels;
        std::memcpy(staged, pixels, width_ * 4);
        return staged;
    }

    void skip() { source_.next_row(staging_.data()); }

  private:
    RowSource& source_;
    const ImageWork& work_;
    std::size_t width_;
    std::size_t span_;
    bool opaque_;
    std::vector<std::uint8_t> staging_;
};

// The horizontal pass, kRowsPerPass source rows at a time, in the order the source
// delivers them. A width that does not change is the identity, so those rows are copied.
class HorizontalPass {
  public:
    HorizontalPass(RowSource& source, const RowLayout& layout, AxisSpan span, int target_width,
                   const ResampleKernels& kernels, const ImageWork& work)
        : layout_(layout),
          step_(layout.bottom_up ? -1 : 1),
          target_width_(target_width),
          kernel_(kernels.horizontal),
          table_(whole_axis(span, layout.width) && layout.width == target_width
                     ? AxisTable{}
                     : build_axis_table(layout.width, span, target_width, kHorizontalTapMultiple,
                                        true)),
          rows_(source, layout, std::max(layout.width, table_.taps), work) {}

    // Reads the next source row without filtering it: a row no output needs.
    void skip_row() { rows_.skip(); }

    // The source row where delivery starts.
    int first_row() const { return layout_.bottom_up ? layout_.height - 1 : 0; }

    // The next kRowsPerPass source rows in delivery order from `first` (the rows past the
    // last one delivered repeat it) into the rows that out(y) names.
    template <typename OutputRow>
    void run(int first, OutputRow out) {
        const std::uint8_t* sources[kRowsPerPass];
        std::uint8_t* outs[kRowsPerPass];
        for (int r = 0; r < kRowsPerPass; ++r) {
            const int wanted = first + r * step_;
            const int y = std::clamp(wanted, 0, layout_.height - 1);
            sources[r] = y == wanted ? rows_.next(r) : sources[r - 1];
            outs[r] = out(y);
        }
        if (table_.taps == 0) {
            for (int r = 0; r < kRowsPerPass; ++r)
                std::memcpy(outs[r], sources[r], to_size(layout_.width) * 4);
            return;
        }
        kernel_(sources, outs, table_.first.data(), table_.weights.data(), table_.taps,
                target_width_);
    }

    // The last row of the pass that begins at `first`.
    int last_row(int first) const {
        return std::clamp(first + (kRowsPerPass - 1) * step_, 0, layout_.height - 1);
    }

    // Where the pass after the one that begins at `first` begins.
    int after(int first) const { return first + kRowsPerPass * step_; }

  private:
    RowLayout layout_;
    int step_;
    int target_width_;
    HorizontalKernel kernel_;
    AxisTable table_;
    SourceRows rows_;
};

// The last step of every target row: what an opaque source gives needs none.
class RowFinish {
  public:
    RowFinish(const RowLayout& source, AlphaResult alpha)
        : step_(source.opaque                     ? nullptr
                : alpha == AlphaResult::OverWhite ? composite_over_white
                                                  : unpremultiply_row) {}

    void operator()(std::uint8_t* row, int width) const {
        if (step_ != nullptr) step_(row, to_size(width));
    }

  private:
    void (*step_)(std::uint8_t* bgra, std::size_t pixels);
};

// Passes rows_final the rows finished from the top as they come; a bottom-up source
// finishes none from the top before its last row, which redraw_reporting reports for
// every source.
void report_from_top(const RowLayout& source, const RowsFinal& rows_final, int rows) {
    if (rows_final && !source.bottom_up) rows_final(rows);
}

// A height that does not change is the identity: each filtered row is a target row.
void redraw_same_height(const RowLayout& source, Raster& target, HorizontalPass& horizontal,
                        const RowFinish& finish_row, const RowsFinal& rows_final,
                        const ImageWork& work) {
    for (int pass = 0, first = horizontal.first_row(); pass < target.height();
         pass += kRowsPerPass, first = horizontal.after(first)) {
        horizontal.run(first, [&](int row) { return target.row(row); });
        const int last = horizontal.last_row(first);
        for (int row = std::min(first, last); row <= std::max(first, last); ++row)
            finish_row(target.row(row), target.width());
        report_from_top(source, rows_final, std::max(first, last) + 1);
        work.drawn(std::abs(last - first) + 1, target.height());
    }
}

// Streams horizontally filtered rows through a ring just deep enough for one vertical
// window plus the rows a pass produces beyond it, so memory stays a few rows wide. Target
// rows are made in the order the source rows arrive: from the top, or from the bottom for
// a source stored bottom up; each is the same weighted sum either way.
void redraw_through_ring(const RowLayout& source, AxisSpan span, Raster& target,
                         HorizontalPass& horizontal, const ResampleKernels& kernels,
                         const RowFinish& finish_row, const RowsFinal& rows_final,
                         const ImageWork& work) {
    const AxisTable vertical =
        build_axis_table(source.height, span, target.height(), kVerticalTapMultiple, false);
    const std::size_t taps = to_size(vertical.taps);
    const int ring_rows = std::min(vertical.taps + kRowsPerPass - 1, source.height);
    const std::size_t row_bytes = target.stride();
    std::vector<std::uint8_t> ring(to_size(ring_rows) * row_bytes);
    const auto ring_row = [&](int y) { return ring.data() + to_size(y % ring_rows) * row_bytes; };
    std::vector<const std::uint8_t*> window(taps);

    // Rows that come before every window (those above a cut, or below it for a source
    // stored bottom up) are read past unfiltered; those after the last are never read.
    int next = horizontal.first_row();  // the first source row not yet filtered
    if (source.bottom_up) {
        const int last_needed = vertical.first.back() + vertical.taps - 1;
        for (; next > last_needed; --next) horizontal.skip_row();
    } else {
        for (; next < vertical.first.front(); ++next) horizontal.skip_row();
    }
    for (int i = 0; i < target.height(); ++i) {
        const int y = source.bottom_up ? target.height() - 1 - i : i;
        const int first = vertical.first[to_size(y)];
        const int end = std::min(first + vertical.taps, source.height);
        if (source.bottom_up)
            for (; next >= first; next = horizontal.after(next)) horizontal.run(next, ring_row);
        else
            for (; next < end; next = horizontal.after(next)) horizontal.run(next, ring_row);
        // Padding taps carry zero weight; they point at the last row of the window.
        for (std::size_t k = 0; k < taps; ++k)
            window[k] = ring_row(std::min(first + static_cast<int>(k), end - 1));
        kernels.vertical(window.data(), vertical.weights.data() + to_size(y) * taps, vertical.taps,
                         row_bytes, target.row(y));
        finish_row(target.row(y), target.width());
        report_from_top(source, rows_final, y + 1);
        work.drawn(1, target.height());
    }
}

// `window` nullopt: the whole source.
void redraw_reporting(RowSource& source, const std::optional<SourceWindow>& window, Raster& target,
                      const ResampleKernels& kernels, const RowsFinal& rows_final,
                      const ImageWork& work, AlphaResult alpha) {
    if (target.empty()) return;
    const RowLayout layout = source.layout();
    if (layout.width <= 0 || layout.height <= 0) {
        target.fill_white();
    } else {
        const SourceWindow cut = window.value_or(whole_source({layout.width, layout.height}));
        const AxisSpan across{cut.left, cut.width};
        const AxisSpan down{cut.top, cut.height};
        allocation_failure_as_error([&] {
            HorizontalPass horizontal(source, layout, across, target.width(), kernels, work);
            const RowFinish finish_row(layout, alpha);
            if (whole_axis(down, layout.height) && layout.height == target.height())
                redraw_same_height(layout, target, horizontal, finish_row, rows_final, work);
            else
                redraw_through_ring(layout, down, target, horizontal, kernels, finish_row,
                                    rows_final, work);
        });
    }
    if (rows_final) rows_final(target.height());
}

}  // namespace

void redraw_with(RowSource& source, Raster& target, const ResampleKernels& kernels) {
    redraw_reporting(source, std::nullopt, target, kernels, {}, ImageWork::unwatched(),
                     AlphaResult::OverWhite);
}

void redraw_with(const Image& source, Raster& target, const ResampleKernels& kernels) {
    ImageRows rows(source);
    redraw_with(rows, target, kernels);
}

void redraw(RowSource& source, Raster& target) { redraw_with(source, target, fastest_kernels()); }

void redraw(RowSource& source, Raster& target, const RowsFinal& rows_final, const ImageWork& work,
            AlphaResult alpha) {
    redraw_reporting(source, std::nullopt, target, fastest_kernels(), rows_final, work, alpha);
}

void redraw(RowSource& source, const SourceWindow& window, Raster& target,
            const RowsFinal& rows_final, const ImageWork& work, AlphaResult alpha) {
    redraw_reporting(source, window, target, fastest_kernels(), rows_final, work, alpha);
}

void redraw(const Image& source, const SourceWindow& window, Raster& target) {
    ImageRows rows(source);
    redraw(rows, window, target, {});
}

void redraw(const Image& source, Raster& target) { redraw_with(source, target, fastest_kernels()); }

}  // namespace pixmerle
