// The size an image is redrawn at, from the rule and the source size. Exact integer
// arithmetic, truncating: percent W = floor(pw * w0 / 100), H = floor(ph * h0 / 100);
// pixels as entered; one side as entered and the other floor(v * h0 / w0) or
// floor(v * w0 / h0). A computed side of 0 becomes 1.
#pragma once

#include "batch/rule/resize_rule.h"
#include "imaging/pixels/pixel_size.h"

namespace pixmerle {

using TargetSize = PixelSize;

// Reads the rule's fields of its mode (the rule is read afresh for every image, so they
// are checked again here) and computes the target for a source of `source_width` x
// `source_height` pixels (both > 0). Throws Error when a field is not an integer or not
// greater than 0 (the failed check's own text), or when the target exceeds the raster
// limit (which also keeps every side within the 32-bit range).
TargetSize compute_target_size(const ResizeRule& rule, int source_width, int source_height);

}  // namespace pixmerle
