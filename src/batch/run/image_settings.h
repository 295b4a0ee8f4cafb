// What shapes every output of a run beyond its size rule: the settings a run passes down
// to each image, from its name to its writer. Each setting's default is the program's
// plain behaviour, so a default-constructed record writes what the plain run writes.
#pragma once

#include <cstdint>
#include <optional>

#include "base/file_types.h"
#include "batch/run/output_name.h"
#include "codecs/encode_settings.h"
#include "codecs/metadata/metadata_edit.h"
#include "imaging/colour/orientation.h"

namespace pixmerle {

// "At most max_bytes per output": the highest quality (from the quality chosen down to
// min_quality) whose file fits, then smaller dimensions (size_limit.h).
struct SizeLimit {
    static constexpr int kDefaultMinQuality = 40;

    std::uint64_t max_bytes = 0;
    int min_quality = kDefaultMinQuality;  // 1..100
};

struct ImageSettings {
    // The format every output is converted to; nullopt keeps each source's.
    std::optional<ImageFormat> output_format;
    // An animated source stays animated where the output format holds animations; when
    // false (or the format cannot), its first frame is written, as for any source.
    bool keep_animations = false;
    // The quality and compression of each format.
    EncodeSettings encode;
    // A source's transparency is kept by the formats that can hold it; otherwise it is laid
    // over white.
    bool keep_transparency = false;
    // At most this many bytes per output; nullopt: no limit.
    std::optional<SizeLimit> size_limit;
    // What becomes of a source's EXIF, XMP, IPTC and comments (metadata_edit.h), in the
    // outputs whose format carries metadata (Codec::carries_metadata).
    MetadataChoice metadata = MetadataChoice::Remove;
    // The source's colours are kept, unconverted, with its RGB profile embedded, in the
    // outputs whose format carries one; others are converted into sRGB as by default.
    bool keep_colours = false;
    // Each output's modification time is set to its source's.
    bool keep_file_date = false;
    // Turned after the EXIF turn: a rotation clockwise (Upright, RotateRight, Rotate180 or
    // RotateLeft), then a mirror (Upright, MirrorX or MirrorY). The size rule applies to
    // the turned image.
    Orientation rotation = Orientation::Upright;
    Orientation flip = Orientation::Upright;
    // The output's name pattern and what a taken name does (output_name.h).
    OutputNaming naming;
};

// The user's whole turn of each upright source: its rotation, then its mirror.
inline Orientation turn_of(const ImageSettings& settings) {
    return followed_by(settings.rotation, settings.flip);
}

// The name pattern states a size that the size limit may still make smaller: a name is
// settled before its output is encoded, so the two cannot go together.
inline bool names_a_size_the_limit_may_change(const ImageSettings& settings) {
    return settings.size_limit && pattern_uses_size(settings.naming.pattern);
}

}  // namespace pixmerle
