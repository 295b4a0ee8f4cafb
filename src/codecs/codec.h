// Everything the program knows of one image format, in one record: what a user sees of it
// (its name, extensions and MIME types), how its files are recognised from their first
// bytes, how one is opened for decoding (its header read, which tells what the decode
// will cost), and how it is written. Each format's folder defines its record; the
// registry (registry.h) holds them all and derives the file-type lookups from them.
// Nothing outside this layer switches on a format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "base/file_types.h"
#include "codecs/animation.h"
#include "codecs/encode_settings.h"
#include "codecs/final_rows.h"
#include "codecs/format_options.h"
#include "codecs/metadata/output_metadata.h"
#include "codecs/source_file.h"
#include "codecs/write_result.h"
#include "codecs/writer_threads.h"
#include "imaging/pixels/image.h"
#include "imaging/pixels/image_work.h"
#include "imaging/pixels/raster.h"
#include "imaging/pixels/source_stream.h"
#include "platform/file_publish.h"

namespace pixmerle {

// A source file open for decoding, its header read (so its stored size, orientation and
// memory need are known) and no pixel decoded yet.
class SourceDecoder : public SourceStream {
  public:
    // Peak bytes the decoder holds while it decodes: the file's bytes where it reads them
    // whole, the decoded image where it keeps it whole, and its own buffers. Not the
    // redraw's raster.
    virtual std::uint64_t decode_need() const = 0;

    // The source is coded without loss in a format that also has a lossy coding (a
    // lossless WebP), so an output in that format keeps the lossless coding.
    virtual bool lossless_coding() const { return false; }

    // The header says every pixel is opaque: no alpha channel and no transparent colour.
    // False where it may hold some transparency.
    virtual bool declares_opaque() const { return false; }
};

// How one output is written, beyond the raster and the file name.
struct WriterOptions {
    // Threads the writer may use; by default the calling thread's budget.
    int threads = writer_threads();
    // Set while the raster is still being drawn on another thread, already at its final
    // size: the writer reads each row once it is final. Only for a codec that
    // writes_as_drawn.
    const FinalRows* final_rows = nullptr;
    // The source was coded without loss in a format that also has a lossy coding
    // (SourceDecoder::lossless_coding); a writer of that format keeps the lossless coding.
    bool lossless_source = false;
    // The image's work as its run watches it (image_work.h): a row-wise writer tells the
    // rows it encodes and looks between them whether to stop; every writer looks once more
    // before it publishes, so the result of a library call that cannot be stopped inside is
    // thrown away. WorkStopped passes through, leaving no file.
    const ImageWork* work = &ImageWork::unwatched();
    // The quality and compression chosen per format; each writer reads what concerns it.
    EncodeSettings encode;
    // The raster's fourth byte is straight alpha to be kept (colour 0 where it is 0):
    // only for a codec that reads kAlphaOption.
    bool alpha = false;
    // The source's metadata and colour profile to embed, edited for this output, when the
    // user keeps them (carries_metadata codecs only); the writer lists what it left out.
    OutputMetadata* metadata = nullptr;
    // Where the output goes when its name is taken at publishing (the name taken
    // atomically, platform/file_publish.h); empty: it is skipped (AlreadyExists).
    NextName next_name;
    // The output's folder, held open by the run, in which the output is made and named
    // whatever becomes of its path meanwhile; null: the folder of the output's path.
    std::shared_ptr<const HeldFolder> folder;
};

// What a writer holds beside the raster: bytes a target pixel and a fixed part, and the
// bytes a pixel it holds more when it keeps alpha (WriterOptions::alpha).
struct WriterNeed {
    std::uint64_t per_pixel = 0;
    std::uint64_t fixed = 0;
    std::uint64_t per_alpha_pixel = 0;
};

struct Codec {
    ImageFormat format;
    // The format's name as the window shows it: "JPG", "PNG", "WebP", "TIFF", ...
    std::string_view name;
    // Every extension its files take, lower case and without the dot; the first is the one
    // a converted output takes ("jpg", then "jpeg").
    std::span<const std::string_view> extensions;
    // Every MIME type a desktop may give its files, the format's own first.
    std::span<const std::string_view> mime_types;

    // True when `head` (the first kHeadBytes bytes of a file, or the whole of a shorter
    // one) starts like a file of this format.
    bool (*recognises)(std::span<const std::uint8_t> head);

    // Reads the header of `file` and keeps it open for the decode. Throws Error(reason)
    // when it is not a valid file of this format.
    std::unique_ptr<SourceDecoder> (*open)(SourceFile file);

    // Decodes a whole file held in memory. Throws Error(reason) when the bytes are not a
    // valid image of this format.
    Image (*decode)(std::span<const std::uint8_t> bytes);

    // Writes `raster` to `output`. Never replaces an existing file (AlreadyExists) and
    // never leaves a partial one; throws Error with the message the user is shown.
    WriteResult (*write)(const Raster& raster, const std::filesystem::path& output,
                         const WriterOptions& options);

    // The file `write` would make, held in memory instead (final_rows unused), so that its
    // size can be weighed before anything is written. Throws what `write` throws.
    std::vector<std::uint8_t> (*encode)(const Raster& raster, const WriterOptions& options);

    WriterNeed writer_need;

    // The options the writer reads (format_options.h).
    std::span<const FormatOption* const> options = {};

    // The writer can start on the top rows while the rest are still drawn
    // (WriterOptions::final_rows).
    bool writes_as_drawn = false;

    // For a format that holds animations (animation.h), null for the others:
    // Reads the header of `file` and counts its frames; a still file gives one frame.
    // Throws Error(reason) when it is not a valid file of this format.
    std::unique_ptr<AnimationReader> (*open_animation)(SourceFile file) = nullptr;
    // Starts an animation of `header` (the target canvas, its frame and loop counts) at
    // `output`, with `options` as for write (lossless_source). Throws Error with the
    // message the user is shown, as write does, from here and from the writer's calls.
    std::unique_ptr<AnimationWriter> (*start_animation)(const std::filesystem::path& output,
                                                        const AnimationHeader& header,
                                                        const WriterOptions& options) = nullptr;
    // What the animation writer holds beside the frame it is given: bytes a target pixel
    // (the previous frame, its encoder's canvases) and a fixed part.
    WriterNeed animation_writer_need;

    // The writer embeds WriterOptions::metadata: the format carries EXIF, XMP or a colour
    // profile. Sources of the others are always converted to sRGB.
    bool carries_metadata = false;

    // For a format whose decoder leaves its EXIF unread because finding it takes a read of
    // the whole file (TIFF), null for the others: the EXIF of the file at `path` as
    // MetadataBlocks::exif holds it (empty: none), asked for only when a run keeps the
    // metadata. Throws Error(reason) when it cannot be read ("damaged", or the file's
    // open error).
    std::vector<std::uint8_t> (*read_exif)(const std::filesystem::path& path) = nullptr;
};

// True when the writer of `codec` reads `option`.
inline bool reads(const Codec& codec, const FormatOption& option) {
    for (const FormatOption* read : codec.options)
        if (read == &option) return true;
    return false;
}

// Bytes every codec's recognises() is given: enough for each signature (a HEIF "ftyp"
// box lists its brands in the first few dozen).
inline constexpr std::size_t kHeadBytes = 256;

}  // namespace pixmerle
