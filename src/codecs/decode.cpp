/*
 * Identifies an image's format from its leading bytes and routes it to that format's decoder,
 * either whole from memory or as a row stream from an open file. sniff_format tests fixed
 * signatures, decode_as dispatches on the result, and decode_bytes and decode_file chain the two.
 * open_source sniffs the first eight bytes, rewinds, and hands the file to a streaming decoder for
 * JPEG, PNG, BMP or TIFF; anything else is decoded whole and wrapped in WholeImage. Decode errors,
 * whether thrown at open or later in start or next_row, are rethrown with the file's path in
 * front.
 */
#include "codecs/decode.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "base/error.h"
#include "base/path_text.h"
#include "codecs/bmp/bmp_decoder.h"
#include "codecs/file_bytes.h"
#include "codecs/gif/gif_decoder.h"
#include "codecs/heif/heif_decoder.h"
#include "codecs/jpeg/jpeg_decoder.h"
#include "codecs/png/png_decoder.h"
#include "codecs/source_file.h"
#include "codecs/tiff/tiff_decoder.h"
#include "codecs/webp/webp_decoder.h"

namespace pixmerle {
namespace {

using namespace std::string_view_literals;

// Casts each signature char to an unsigned byte so that bytes above 0x7F, such as 0xFF, compare
// correctly; false when the data is shorter than the signature.
bool starts_with(std::span<const std::uint8_t> bytes, std::string_view signature) {
    return bytes.size() >= signature.size() &&
           std::equal(signature.begin(), signature.end(), bytes.begin(),
                      [](char s, std::uint8_t b) { return static_cast<std::uint8_t>(s) == b; });
}

// The path is given in UTF-8 and quoted, followed by the decoder's own reason.
Error decode_error(const std::filesystem::path& path, const Error& reason) {
    return Error("Cannot decode image \"" + utf8_from_path(path) + "\". " + reason.what());
}

// An image decoded whole, offered row by row.
class WholeImage final : public SourceStream {
  public:
    // rows_ is built from image_, which is declared first and so already holds the moved-in image.
    explicit WholeImage(Image image) : image_(std::move(image)), rows_(image_) {}

    int width() const override { return image_.width; }
    int height() const override { return image_.height; }
    const ImageMetadata& metadata() const override { return image_.metadata; }
    bool lossless_coding() const override { return image_.lossless_coding; }
    // Target size and reduced scale are ignored; the image is already decoded whole.
    void start(int, int, bool) override {}
    RowLayout layout() const override { return rows_.layout(); }
    const std::uint8_t* next_row(std::uint8_t* scratch) override { return rows_.next_row(scratch); }

  private:
    Image image_;
    ImageRows rows_;
};

// A streaming decoder whose errors name the file, as decode_file's do.
class NamedStream final : public SourceStream {
  public:
    NamedStream(std::unique_ptr<SourceStream> decoder, const std::filesystem::path& path)
        : decoder_(std::move(decoder)), path_(path) {}

    int width() const override { return decoder_->width(); }
    int height() const override { return decoder_->height(); }
    const ImageMetadata& metadata() const override { return decoder_->metadata(); }
    bool lossless_coding() const override { return decoder_->lossless_coding(); }
    RowLayout layout() const override { return decoder_->layout(); }

    // Catches Error only; any other exception type passes through without the path.
    void start(int target_width, int target_height, bool allow_reduced_scale) override {
        try {
            decoder_->start(target_width, target_height, allow_reduced_scale);
        } catch (const Error& error) {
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
    std::unique_ptr<SourceStream> decoder_;
    std::filesystem::path path_;
};

}  // namespace

// Signatures are tested in a fixed order and the first match wins; nullopt means none matched. BMP
// is recognised by its two letters alone.
std::optional<ImageFormat> sniff_format(std::span<const std::uint8_t> bytes) {
    if (starts_with(bytes, "\xFF\xD8\xFF")) return ImageFormat::Jpeg;
    if (starts_with(bytes, "\x89PNG\r\n\x1A\n")) return ImageFormat::Png;
    if (starts_with(bytes, "GIF87a") || starts_with(bytes, "GIF89a")) return ImageFormat::Gif;
    if (starts_with(bytes, "BM")) return ImageFormat::Bmp;
    // WebP needs 12 bytes: RIFF at offset 0 and WEBP at offset 8, the size field between them
    // unchecked.
    if (starts_with(bytes, "RIFF") && bytes.size() >= 12 && starts_with(bytes.subspan(8), "WEBP"))
        return ImageFormat::Webp;
    // Classic and BigTIFF headers, either byte order.
    if (starts_with(bytes, "II*\0"sv) || starts_with(bytes, "MM\0*"sv) ||
        starts_with(bytes, "II+\0"sv) || starts_with(bytes, "MM\0+"sv))
        return ImageFormat::Tiff;
    // HEIF and AVIF are left to sniff_heif, tried only after every fixed signature.
    if (const std::optional<ImageFormat> heif = sniff_heif(bytes)) return heif;
    return std::nullopt;
}

// Heic and Avif share one decoder. The throw after the switch is reached only for a value none of
// the cases names.
Image decode_as(ImageFormat format, std::span<const std::uint8_t> bytes) {
    switch (format) {
        case ImageFormat::Jpeg:
            return decode_jpeg(bytes);
        case ImageFormat::Png:
            return decode_png(bytes);
        case ImageFormat::Gif:
            return decode_gif(bytes);
        case ImageFormat::Bmp:
            return decode_bmp(bytes);
        case ImageFormat::Webp:
            return decode_webp(bytes);
        case ImageFormat::Tiff:
            return decode_tiff(bytes);
        case ImageFormat::Heic:
        case ImageFormat::Avif:
            return decode_heif(bytes);
    }
    throw Error("Unknown image format");
}

// Errors carry no file name here; decode_file adds it.
Image decode_bytes(std::span<const std::uint8_t> bytes) {
    const std::optional<ImageFormat> format = sniff_format(bytes);
    if (!format) throw Error("Unknown image format");
    return decode_as(*format, bytes);
}

Image decode_file(const std::filesystem::path& path) {
    // Read outside the try, so a read failure is not given the decode prefix.
    const std::vector<std::uint8_t> bytes = read_file_bytes(path);
    try {
        return decode_bytes(bytes);
    } catch (const Error& error) {
        throw decode_error(path, error);
    }
}

std::unique_ptr<SourceStream> open_source(const std::filesystem::path& path) {
    SourceFile file(path);
    std::uint8_t signature[8];
    // A short file may yield fewer than eight bytes; only those are sniffed. The rewind lets the
    // streaming decoder read the header from the start.
    const std::size_t have = std::fread(signature, 1, sizeof signature, file.get());
    std::rewind(file.get());
    const std::optional<ImageFormat> format = sniff_format({signature, have});
    using Streamer = std::unique_ptr<SourceStream> (*)(SourceFile);
    const Streamer streamer = format == ImageFormat::Jpeg   ? stream_jpeg
                              : format == ImageFormat::Png  ? stream_png
                              : format == ImageFormat::Bmp  ? stream_bmp
                              : format == ImageFormat::Tiff ? stream_tiff
                                                            : nullptr;
    // Unstreamed formats and unrecognised signatures go here; decode_file reads the whole file and
    // sniffs again, which catches WebP, whose signature needs 12 bytes, and otherwise throws the
    // named unknown-format error.
    if (streamer == nullptr) return std::make_unique<WholeImage>(decode_file(path));
    try {
        // Errors raised while the streamer reads the header are named here; later ones are named
        // by NamedStream.
        return std::make_unique<NamedStream>(streamer(std::move(file)), path);
    } catch (const Error& error) {
        throw decode_error(path, error);
    }
}

// The type text is looked up as a file extension.
std::optional<ImageFormat> format_for_type_text(std::string_view type_text) {
    return format_for_extension(type_text);
}

// Uses the given format without sniffing, so bytes of another format fail in that decoder, and
// errors are not prefixed with the path.
Image load_file_as(const std::filesystem::path& path, ImageFormat format) {
    return decode_as(format, read_file_bytes(path));
}

}  // namespace pixmerle
