/*
 * Picks a codec from the first bytes of a file or buffer through the registry and returns whole
 * images, streaming decoders or animation readers. The streaming ones are wrapped, so an Error
 * they throw later carries the "Cannot decode image" lead with the path. decode_error builds that
 * lead and decode_reason strips it, so a message can be shown with or without the file name.
 * open_recognised reads the head and then rewinds, so the codec's open starts at the first byte.
 */
#include "codecs/open_source.h"

#include <cstdio>
#include <string>
#include <utility>

#include "base/error.h"
#include "base/path_text.h"
#include "codecs/file_bytes.h"
#include "codecs/registry.h"
#include "codecs/source_file.h"

namespace pixmerle {
namespace {

std::string decode_error_lead(const std::filesystem::path& path) {
    // The lead ends in ". " so that the reason's message follows it directly.
    return "Cannot decode image \"" + utf8_from_path(path) + "\". ";
}

}  // namespace

Error decode_error(const std::filesystem::path& path, const Error& reason) {
    return Error(decode_error_lead(path) + reason.what());
}

std::string_view decode_reason(const std::filesystem::path& path, std::string_view message) {
    const std::string lead = decode_error_lead(path);
    // Only this path's exact lead is removed; any other message comes back unchanged. The view
    // points into `message`'s storage and lives only as long as it.
    if (message.starts_with(lead)) message.remove_prefix(lead.size());
    return message;
}

namespace {

constexpr std::string_view kUnknownFormat = "Unknown image format";

// A decoder whose errors name the file, as decode_file's do.
class NamedDecoder final : public SourceDecoder {
  public:
    // Only start() and next_row() are wrapped; the accessors forward unchanged.
    NamedDecoder(std::unique_ptr<SourceDecoder> decoder, const std::filesystem::path& path)
        : decoder_(std::move(decoder)), path_(path) {}

    int width() const override { return decoder_->width(); }
    int height() const override { return decoder_->height(); }
    const ImageMetadata& metadata() const override { return decoder_->metadata(); }
    bool lossless_coding() const override { return decoder_->lossless_coding(); }
    bool declares_opaque() const override { return decoder_->declares_opaque(); }
    std::uint64_t decode_need() const override { return decoder_->decode_need(); }
    RowLayout layout() const override { return decoder_->layout(); }

    void start(int target_width, int target_height, bool allow_reduced_scale) override {
        try {
            decoder_->start(target_width, target_height, allow_reduced_scale);
        } catch (const Error& error) {
            // Only Error is renamed; other exception types pass through as they are.
            throw decode_error(path_, error);
        }
    }

    const std::uint8_t* next_row(std::uint8_t* scratch) override {
        try {
            return decoder_->next_row(scratch);
        } catch (const Error& error) {
            throw decode_error(path_, error);
        }
    }

  private:
    std::unique_ptr<SourceDecoder> decoder_;
    std::filesystem::path path_;
};

// An animation whose frames' errors name the file.
class NamedAnimationReader final : public AnimationReader {
  public:
    NamedAnimationReader(std::unique_ptr<AnimationReader> reader, const std::filesystem::path& path)
        : reader_(std::move(reader)), path_(path) {}

    const AnimationHeader& header() const override { return reader_->header(); }
    std::uint64_t decode_need() const override { return reader_->decode_need(); }
    bool lossless_coding() const override { return reader_->lossless_coding(); }

    // next()'s result is forwarded as it is; only an Error is rethrown with the file's name.
    bool next(AnimationFrame& frame) override {
        try {
            return reader_->next(frame);
        } catch (const Error& error) {
            throw decode_error(path_, error);
        }
    }

  private:
    std::unique_ptr<AnimationReader> reader_;
    std::filesystem::path path_;
};

// The file open at its start and the codec its first bytes name.
std::pair<SourceFile, const Codec*> open_recognised(const std::filesystem::path& path) {
    SourceFile file(path);
    // A file shorter than kHeadBytes yields fewer bytes, and only the `have` bytes read are used
    // to recognise it.
    std::uint8_t head[kHeadBytes];
    const std::size_t have = std::fread(head, 1, sizeof head, file.get());
    // Without the rewind, the codec would start reading after the head.
    std::rewind(file.get());
    const Codec* codec = codec_recognising({head, have});
    // An unrecognised file gets the decoding message, the same as a codec's own failure.
    if (codec == nullptr) throw decode_error(path, Error(std::string(kUnknownFormat)));
    return {std::move(file), codec};
}

std::unique_ptr<SourceDecoder> open_with(const Codec& codec, SourceFile file) {
    // The path is copied before `file` is moved into codec.open, because `file` cannot be read
    // after the move.
    const std::filesystem::path path = file.path();
    try {
        // Errors from codec.open itself, such as a bad header, are named too, not only the
        // wrapper's later ones.
        return std::make_unique<NamedDecoder>(codec.open(std::move(file)), path);
    } catch (const Error& error) {
        throw decode_error(path, error);
    }
}

}  // namespace

std::optional<ImageFormat> sniff_format(std::span<const std::uint8_t> bytes) {
    const Codec* codec = codec_recognising(bytes);
    if (codec == nullptr) return std::nullopt;
    return codec->format;
}

std::optional<ImageFormat> content_format(const std::filesystem::path& path) {
    SourceFile file(path);
    // The file is not rewound, because it is dropped once its head is read.
    return sniff_format(file.read_first(kHeadBytes));
}

Image decode_as(ImageFormat format, std::span<const std::uint8_t> bytes) {
    return codec_for(format).decode(bytes);
}

Image decode_bytes(std::span<const std::uint8_t> bytes) {
    // Recognition sees at most kHeadBytes, the same as open_recognised, while the codec gets the
    // whole buffer.
    const Codec* codec = codec_recognising(bytes.first(std::min(bytes.size(), kHeadBytes)));
    // This message has no path; decode_file adds it.
    if (codec == nullptr) throw Error(std::string(kUnknownFormat));
    return codec->decode(bytes);
}

Image decode_file(const std::filesystem::path& path) {
    // read_file_bytes is outside the try, so an open or read failure keeps its own message rather
    // than being named as a decode error.
    const std::vector<std::uint8_t> bytes = read_file_bytes(path);
    try {
        return decode_bytes(bytes);
    } catch (const Error& error) {
        throw decode_error(path, error);
    }
}

std::unique_ptr<SourceDecoder> open_source(const std::filesystem::path& path) {
    auto [file, codec] = open_recognised(path);
    return open_with(*codec, std::move(file));
}

std::unique_ptr<AnimationReader> open_animation_source(const std::filesystem::path& path) {
    auto [file, codec] = open_recognised(path);
    // Null comes only after the file is opened and recognised, so an unknown format still throws
    // rather than returning null.
    if (codec->open_animation == nullptr) return nullptr;
    try {
        return std::make_unique<NamedAnimationReader>(codec->open_animation(std::move(file)), path);
    } catch (const Error& error) {
        throw decode_error(path, error);
    }
}

std::unique_ptr<SourceDecoder> open_source_as(const std::filesystem::path& path,
                                              ImageFormat format) {
    // No sniffing happens here: the codec of `format` opens the file whatever its content.
    return open_with(codec_for(format), SourceFile(path));
}

std::optional<ImageFormat> format_for_type_text(std::string_view type_text) {
    return format_for_extension(type_text);
}

}  // namespace pixmerle
