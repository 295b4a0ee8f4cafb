// How hard each format compresses: the choices a user makes per format. Each writer reads
// the fields that concern it and ignores the rest; the defaults are the program's plain
// outputs (JPEG and the newer lossy formats at quality 90, PNG at level 9, TIFF with LZW).
#pragma once

#include <optional>

namespace pixmerle {

enum class ChromaSubsampling {
    Half,  // 4:2:0, the default: colour at half the width and half the height
    Full,  // 4:4:4: colour at every pixel, for screenshots and coloured text
};

enum class TiffCompression { Lzw, Deflate, None };

struct EncodeSettings {
    static constexpr int kMinQuality = 1;
    static constexpr int kMaxQuality = 100;
    static constexpr int kDefaultQuality = 90;
    static constexpr int kMaxPngLevel = 9;

    int quality = kDefaultQuality;  // JPEG, WebP (lossy), HEIC and AVIF: 1..100
    ChromaSubsampling subsampling = ChromaSubsampling::Half;  // JPEG
    bool progressive = false;                                 // JPEG
    // WebP: true for lossless, false for lossy; nullopt keeps a lossless source lossless
    // and codes every other one lossy.
    std::optional<bool> lossless;
    int png_level = kMaxPngLevel;  // 0..9
    TiffCompression tiff_compression = TiffCompression::Lzw;

    friend bool operator==(const EncodeSettings&, const EncodeSettings&) = default;
};

}  // namespace pixmerle
