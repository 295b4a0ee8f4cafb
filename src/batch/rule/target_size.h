// The size an image is redrawn at, from the rule and the (upright) source size. Exact
// integer arithmetic, truncating, a computed side of 0 becoming 1:
// - percent W = floor(pw * w0 / 100), H = floor(ph * h0 / 100); pixels as entered;
// - one side as entered, the other floor(v * h0 / w0) or floor(v * w0 / h0);
// - fit in W x H: if W * h0 <= H * w0, W x floor(W * h0 / w0), else floor(H * w0 / h0) x H;
//   long edge N is fit in N x N; short edge N gives the shorter side N (a square N x N);
// - fill W x H: exactly W x H, from the centred window of the source with the box's aspect
//   ratio that spans the source's full width or height (fractional where it must be).
// Never enlarge keeps the source size when the result would be larger on either side; a
// fill is then cut to min(W, w0) x min(H, h0) at scale 1, centred on whole pixels, so it
// neither grows nor passes the box.
#pragma once

#include <optional>

#include "batch/rule/resize_rule.h"
#include "imaging/pixels/image_metadata.h"
#include "imaging/pixels/pixel_size.h"
#include "imaging/pixels/source_window.h"

namespace pixmerle {

struct TargetSize {
    int width = 0;
    int height = 0;
    // The part of the upright source drawn into width x height; nullopt: the whole source.
    std::optional<SourceWindow> window = std::nullopt;
    // The user's turn of the upright source (--rotate, --flip), which the size and the
    // window above are of: the rule applies to the turned image.
    Orientation turn = Orientation::Upright;

    PixelSize size() const { return {width, height}; }
    bool operator==(const TargetSize&) const = default;
};

// Reads the rule's fields of its mode (the rule is read afresh for every image, so they
// are checked again here) and computes the target for a source of `source_width` x
// `source_height` pixels (both > 0). Throws Error when a field is not an integer or not
// greater than 0 (the failed check's own text), or when the target exceeds the raster
// limit (which also keeps every side within the 32-bit range).
TargetSize compute_target_size(const ResizeRule& rule, int source_width, int source_height);

}  // namespace pixmerle
