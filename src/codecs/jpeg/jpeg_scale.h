// Shrink on load: for a large reduction, libjpeg can decode a JPEG at 1/2, 1/4 or 1/8
// scale (from the DCT coefficients, far cheaper than decoding every pixel), and the
// bicubic redraw goes on from there. A scale is taken only while the scaled image stays at
// least twice the target on both sides: on photos the result then stays above 48 dB PSNR
// against the full-scale redraw (bench/compare-peers shows it per case).
#pragma once

namespace pixmerle {

// The denominator (1, 2, 4 or 8) to decode a width x height JPEG at for a target of
// target_width x target_height: the largest whose scaled sides, ceil(side / d) as libjpeg
// rounds them, are each at least twice the target's. 1 for enlargements and empty targets.
int jpeg_scale_denominator(int width, int height, int target_width, int target_height);

}  // namespace pixmerle
