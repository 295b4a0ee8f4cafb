// The options a writer reads beyond the raster, each declared once: its name (the
// command-line option without "--", also its config.ini and preset key), what values it
// takes and its default. A codec lists the ones its writer reads (Codec::options), as each
// saver of libvips declares its own, so that a choice no output of a run would read can be
// refused and every text that names "the formats that read it" comes from the records.
#pragma once

#include <span>
#include <string_view>

#include "codecs/encode_settings.h"

namespace pixmerle {

enum class FormatOptionKind {
    Flag,    // given or not: no value
    Number,  // a whole number from `low` to `high`
    Choice,  // one of `choices`, the first the default
};

struct FormatOptionChoice {
    std::string_view name;  // as the option's value: "420"
    int value;              // the setting's enumerator, as an int
};

struct FormatOption {
    std::string_view name;
    FormatOptionKind kind;
    int low = 0;
    int high = 0;
    int standard = 0;  // Number: the default
    std::span<const FormatOptionChoice> choices = {};
};

inline constexpr FormatOptionChoice kSubsamplingChoices[] = {
    {"420", static_cast<int>(ChromaSubsampling::Half)},
    {"444", static_cast<int>(ChromaSubsampling::Full)},
};
inline constexpr FormatOptionChoice kTiffCompressionChoices[] = {
    {"lzw", static_cast<int>(TiffCompression::Lzw)},
    {"deflate", static_cast<int>(TiffCompression::Deflate)},
    {"none", static_cast<int>(TiffCompression::None)},
};

// EncodeSettings::quality
inline constexpr FormatOption kQualityOption{
    "quality", FormatOptionKind::Number, EncodeSettings::kMinQuality, EncodeSettings::kMaxQuality,
    EncodeSettings::kDefaultQuality};
// EncodeSettings::subsampling
inline constexpr FormatOption kSubsamplingOption{
    "subsampling", FormatOptionKind::Choice, 0, 0, 0, kSubsamplingChoices};
// EncodeSettings::progressive
inline constexpr FormatOption kProgressiveOption{"progressive", FormatOptionKind::Flag};
// EncodeSettings::lossless
inline constexpr FormatOption kLosslessOption{"lossless", FormatOptionKind::Flag};
// EncodeSettings::png_level
inline constexpr FormatOption kPngLevelOption{"png-level", FormatOptionKind::Number, 0,
                                              EncodeSettings::kMaxPngLevel,
                                              EncodeSettings::kMaxPngLevel};
// EncodeSettings::tiff_compression
inline constexpr FormatOption kTiffCompressionOption{
    "tiff-compression", FormatOptionKind::Choice, 0, 0, 0, kTiffCompressionChoices};
// WriterOptions::alpha: the raster's straight alpha is kept.
inline constexpr FormatOption kAlphaOption{"keep-transparency", FormatOptionKind::Flag};

}  // namespace pixmerle
