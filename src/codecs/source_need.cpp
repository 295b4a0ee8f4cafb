#include "codecs/source_need.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "base/pixel_limits.h"
#include "codecs/bmp/bmp_decoder.h"
#include "codecs/jpeg/jpeg_memory_limit.h"

namespace pixmerle {
namespace {

// Random reads of a few header bytes; every read is checked against the end of the file.
class HeaderReader {
  public:
    HeaderReader(const std::filesystem::path& file, std::uint64_t size)
        : stream_(file, std::ios::binary), size_(size) {}

    bool open() const { return static_cast<bool>(stream_); }
    std::uint64_t size() const { return size_; }

    // `count` bytes at `offset` into `out`; false past the end or on a failed read.
    bool read(std::uint64_t offset, std::uint8_t* out, std::size_t count) {
        if (offset > size_ || count > size_ - offset) return false;
        stream_.clear();
        stream_.seekg(static_cast<std::streamoff>(offset));
        stream_.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(count));
        return stream_.gcount() == static_cast<std::streamsize>(count);
    }

    template <std::size_t N>
    std::optional<std::array<std::uint8_t, N>> bytes(std::uint64_t offset) {
        std::array<std::uint8_t, N> out{};
        if (!read(offset, out.data(), N)) return std::nullopt;
        return out;
    }

  private:
    std::ifstream stream_;
    std::uint64_t size_;
};

std::uint32_t big_endian(const std::uint8_t* p, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | p[i];
    return value;
}

std::uint32_t little_endian(const std::uint8_t* p, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | p[i];
    return value;
}

struct Size {
    std::int64_t width;
    std::int64_t height;
    std::uint64_t whole_image_bytes = 0;
    bool animated = false;
    std::uint64_t block_pixels = 0;
    std::uint64_t samples = 0;
    std::uint64_t band_rows = 0;
};

// A negative side or a size beyond the pixel limit is refused before anything is
// allocated: such an image costs nothing beyond its file.
bool decodable(const SourceHeader& header) {
    return pixels_within_limit(header.width, header.height);
}
std::uint64_t row_pixels(const SourceHeader& header) {
    return decodable(header) ? static_cast<std::uint64_t>(header.width) : 0;
}
std::uint64_t pixels(const SourceHeader& header) {
    return decodable(header) ? row_pixels(header) * static_cast<std::uint64_t>(header.height) : 0;
}

// What every decoder holds: the whole file, read in one go, and the decoded BGRA image.
std::uint64_t file_and_image(const SourceHeader& header) {
    return header.file_bytes + pixels(header) * 4;
}

// PNG: IHDR is the first chunk, at a fixed place.
std::optional<Size> png_size(HeaderReader& reader) {
    const auto ihdr = reader.bytes<13>(16);
    if (!ihdr) return std::nullopt;
    Size size{big_endian(ihdr->data(), 4), big_endian(ihdr->data() + 4, 4)};
    // An interlaced image is decoded whole; the last IHDR byte is the interlace method.
    if ((*ihdr)[12] != 0 && pixels_within_limit(size.width, size.height))
        size.whole_image_bytes =
            static_cast<std::uint64_t>(size.width) * static_cast<std::uint64_t>(size.height) * 4;
    return size;
}

// The file is read as it is decoded (open_source, decode.h): a non-interlaced image goes
// into the redraw row by row, an interlaced one is held whole; libpng's own row buffers
// hold at most two rows of 16-bit RGBA.
std::uint64_t png_need(const SourceHeader& header) {
    return (decodable(header) ? header.whole_image_bytes : 0) + row_pixels(header) * 8 * 2;
}

// JPEG: the frame header (SOFn) follows any number of other segments, which are skipped
// by their lengths; the first scan header (SOS) tells whether the components come in one
// interleaved scan. A progressive or multi-scan file makes libjpeg keep every
// coefficient of the image until its last scan.
std::optional<Size> jpeg_size(HeaderReader& reader) {
    std::optional<Size> frame;
    bool progressive = false;
    std::vector<JpegSampling> sampling;
    // What libjpeg keeps whole, once the scan (or the end of the headers) says.
    const auto sized = [&](bool one_interleaved_scan) {
        if (frame && (progressive || !one_interleaved_scan) && frame->width > 0 &&
            frame->height > 0)
            frame->whole_image_bytes = static_cast<std::uint64_t>(
                libjpeg_memory_limit(static_cast<std::uint32_t>(frame->width),
                                     static_cast<std::uint32_t>(frame->height), sampling));
        return frame;
    };
    std::uint64_t at = 2;
    for (;;) {
        const auto marker = reader.bytes<2>(at);
        if (!marker || (*marker)[0] != 0xFF) return sized(true);
        const std::uint8_t code = (*marker)[1];
        if (code == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD7)) {  // markers without a length
            at += 2;
            continue;
        }
        if (code == 0xD9) return sized(true);
        const auto length = reader.bytes<3>(at + 2);
        if (!length) return sized(true);
        if (code == 0xDA) return sized((*length)[2] == sampling.size());
        const bool is_frame =
            code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
        if (is_frame && !frame) {
            const auto sof = reader.bytes<6>(at + 4);
            if (!sof) return std::nullopt;
            frame = Size{big_endian(sof->data() + 3, 2), big_endian(sof->data() + 1, 2)};
            progressive = code == 0xC2 || code == 0xC6 || code == 0xCA || code == 0xCE;
            for (std::uint8_t c = 0; c < (*sof)[5]; ++c) {
                const auto component = reader.bytes<3>(at + 10 + 3u * c);
                if (!component) break;
                sampling.push_back({std::clamp((*component)[1] >> 4, 1, 4),
                                    std::clamp((*component)[1] & 15, 1, 4)});
            }
        }
        at += 2 + big_endian(length->data(), 2);
    }
}

// What libjpeg keeps whole (progressive and multi-scan files), or else a band of rows:
// at most 16 rows of four samples, the colour conversion's and the output's.
std::uint64_t jpeg_need(const SourceHeader& header) {
    const std::uint64_t band = row_pixels(header) * 16 * 4 * 3;
    // Read from the file as it is decoded, into the redraw row by row (open_source, decode.h).
    return (decodable(header) ? header.whole_image_bytes : 0) + band;
}

// GIF: the canvas is the logical screen, enlarged when the first frame reaches past it;
// extensions before the frame are skipped block by block.
std::optional<Size> gif_size(HeaderReader& reader) {
    const auto screen = reader.bytes<7>(6);
    if (!screen) return std::nullopt;
    std::int64_t width = little_endian(screen->data(), 2);
    std::int64_t height = little_endian(screen->data() + 2, 2);
    std::uint64_t at = 13;
    if ((*screen)[4] & 0x80) at += 3u << (((*screen)[4] & 7) + 1);
    for (;;) {
        const auto introducer = reader.bytes<1>(at);
        if (!introducer) return std::nullopt;
        if ((*introducer)[0] == 0x2C) {
            const auto frame = reader.bytes<8>(at + 1);
            if (!frame) return std::nullopt;
            const std::uint8_t* f = frame->data();
            width = std::max<std::int64_t>(width, little_endian(f, 2) + little_endian(f + 4, 2));
            height =
                std::max<std::int64_t>(height, little_endian(f + 2, 2) + little_endian(f + 6, 2));
            return Size{width, height};
        }
        if ((*introducer)[0] != 0x21) return std::nullopt;
        at += 2;  // introducer and label, then sub-blocks up to the empty one
        for (;;) {
            const auto block = reader.bytes<1>(at);
            if (!block) return std::nullopt;
            at += 1 + (*block)[0];
            if ((*block)[0] == 0) break;
        }
    }
}

// giflib hands the frame over one row at a time.
std::uint64_t gif_need(const SourceHeader& header) {
    return file_and_image(header) + row_pixels(header);
}

// BMP: the size follows the 14-byte file header, 16-bit in the OS/2 1.x header, 32-bit
// (negative height: rows top-down) in every other. Uncompressed rows without an alpha mask
// are read as they are decoded when they begin within the file's head (bmp_decoder.h);
// RLE data and alpha masks make the decoder hold the whole file and image.
std::optional<Size> bmp_size(HeaderReader& reader) {
    const auto info = reader.bytes<12>(14);
    const auto pixel_offset = reader.bytes<4>(10);
    if (!info || !pixel_offset) return std::nullopt;
    const std::uint8_t* p = info->data();
    const std::uint32_t header_size = little_endian(p, 4);
    const auto stored_height = static_cast<std::int32_t>(little_endian(p + 8, 4));
    Size size =
        header_size == 12
            ? Size{little_endian(p + 4, 2), little_endian(p + 6, 2)}
            : Size{static_cast<std::int32_t>(little_endian(p + 4, 4)),
                   stored_height < 0 ? -static_cast<std::int64_t>(stored_height) : stored_height};

    constexpr std::uint32_t kRgb = 0, kBitFields = 3, kAlphaBitFields = 6;
    const auto compression = reader.bytes<4>(30);
    const std::uint32_t method =
        header_size >= 20 && compression ? little_endian(compression->data(), 4) : kRgb;
    const bool alpha_masked =
        method == kAlphaBitFields || (method == kBitFields && header_size >= 56);
    const auto alpha_mask = reader.bytes<4>(14 + 40 + 12);
    const bool has_alpha = alpha_masked && alpha_mask && little_endian(alpha_mask->data(), 4) != 0;
    const bool streams =
        (method == kRgb || method == kBitFields || method == kAlphaBitFields) && !has_alpha &&
        little_endian(pixel_offset->data(), 4) <= std::min(reader.size(), kBmpHeadBytes);
    if (!streams && pixels_within_limit(size.width, size.height))
        size.whole_image_bytes =
            static_cast<std::uint64_t>(size.width) * static_cast<std::uint64_t>(size.height) * 4;
    return size;
}

// A file read as it is decoded holds its head and one stored row (at most 4 bytes a pixel)
// beside the row handed to the redraw; one decoded whole holds the file and the image.
std::uint64_t bmp_need(const SourceHeader& header) {
    if (header.whole_image_bytes != 0 && decodable(header)) return file_and_image(header);
    return std::min(header.file_bytes, kBmpHeadBytes) + row_pixels(header) * 4 * 2;
}

// WebP: the first chunk after the RIFF header gives the size: VP8X its canvas (24-bit
// sides minus one), VP8L 14-bit sides minus one, VP8 its key frame's 14-bit sides.
std::optional<Size> webp_size(HeaderReader& reader) {
    const auto chunk = reader.bytes<18>(12);
    if (!chunk) return std::nullopt;
    const std::uint8_t* c = chunk->data();
    const std::string_view name(reinterpret_cast<const char*>(c), 4);
    const std::uint8_t* data = c + 8;
    if (name == "VP8X") {
        constexpr std::uint8_t kAnimationFlag = 0x02;
        return Size{little_endian(data + 4, 3) + 1, little_endian(data + 7, 3) + 1, false,
                    (data[0] & kAnimationFlag) != 0};
    }
    if (name == "VP8L") {
        const std::uint32_t bits = little_endian(data + 1, 4);
        return Size{(bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1};
    }
    if (name == "VP8 ")
        return Size{little_endian(data + 6, 2) & 0x3FFF, little_endian(data + 8, 2) & 0x3FFF};
    return std::nullopt;
}

// libwebp decodes a still image through a few rows of its own (lossy) or one ARGB word a
// pixel (lossless); an animation keeps two canvases and the frame beside the output.
std::uint64_t webp_need(const SourceHeader& header) {
    return file_and_image(header) + pixels(header) * (header.animated ? 12 : 4);
}

// TIFF: the first directory's entries, classic (12-byte entries) or BigTIFF (20-byte),
// either byte order. Only values held in the entry itself are read.
std::optional<Size> tiff_size(HeaderReader& reader) {
    const auto head = reader.bytes<16>(0);
    if (!head) return std::nullopt;
    const bool big_endian_order = (*head)[0] == 'M';
    const auto number = [&](const std::uint8_t* p, int count) -> std::uint64_t {
        std::uint64_t value = 0;
        for (int i = 0; i < count; ++i)
            value |= std::uint64_t{p[big_endian_order ? count - 1 - i : i]} << (8 * i);
        return value;
    };
    const bool big_tiff = number(head->data() + 2, 2) == 43;
    const int offset_bytes = big_tiff ? 8 : 4;
    const std::uint64_t directory = number(head->data() + (big_tiff ? 8 : 4), offset_bytes);
    const auto count_field = reader.bytes<8>(directory);
    if (!count_field) return std::nullopt;
    const std::uint64_t count = number(count_field->data(), big_tiff ? 8 : 2);
    const std::size_t entry_bytes = big_tiff ? 20 : 12;
    std::uint64_t tag_values[6] = {};  // width, length, rows per strip, tile w, tile h, samples
    constexpr std::uint16_t kTags[6] = {256, 257, 278, 322, 323, 277};
    constexpr std::uint64_t kShort = 3;
    for (std::uint64_t i = 0; i < std::min<std::uint64_t>(count, 4096); ++i) {
        std::array<std::uint8_t, 20> entry{};
        if (!reader.read(directory + (big_tiff ? 8 : 2) + i * entry_bytes, entry.data(),
                         entry_bytes))
            break;
        const auto tag = static_cast<std::uint16_t>(number(entry.data(), 2));
        const std::uint8_t* value = entry.data() + 4 + offset_bytes;
        const std::uint64_t v = number(value, number(entry.data() + 2, 2) == kShort ? 2 : 4);
        for (int t = 0; t < 6; ++t)
            if (tag == kTags[t]) tag_values[t] = v;
    }
    const std::uint64_t width = tag_values[0], height = tag_values[1];
    if (width == 0 || height == 0) return std::nullopt;
    const std::uint64_t rows = std::min(tag_values[2] == 0 ? height : tag_values[2], height);
    const bool tiled = tag_values[3] != 0 && tag_values[4] != 0;
    const std::uint64_t block = tiled ? tag_values[3] * tag_values[4] : width * rows;
    return Size{static_cast<std::int64_t>(std::min<std::uint64_t>(width, INT64_MAX)),
                static_cast<std::int64_t>(std::min<std::uint64_t>(height, INT64_MAX)),
                false,
                false,
                block,
                std::max<std::uint64_t>(tag_values[5], 1),
                std::min(tiled ? tag_values[4] : rows, height)};
}

// The file is read as it is decoded (open_source, decode.h), a band of rows at a time
// (a row of strips or tiles, in BGRA); libtiff decodes one strip or tile of it at a time
// into a buffer of its own (up to two bytes a sample) beside the compressed bytes it read
// for it.
std::uint64_t tiff_need(const SourceHeader& header) {
    const std::uint64_t block =
        decodable(header) ? std::min(header.block_pixels, pixels(header)) : 0;
    return row_pixels(header) * header.band_rows * 4 + block * header.samples * 2 * 2;
}

// HEIF: the primary item ("pitm") and its properties: "ispe" the coded size, "clap" a
// crop (encoders pad to whole coding blocks), "irot" a turn. The properties sit in
// meta / iprp / ipco, and "ipma" says which belong to which item.
class HeifBoxes {
  public:
    explicit HeifBoxes(HeaderReader& reader) : reader_(reader) {}

    std::optional<Size> primary_size() {
        walk(0, reader_.size(), 0);
        const auto found = associations_.find(primary_);
        if (primary_ == 0 || found == associations_.end()) return std::nullopt;
        std::uint64_t width = 0, height = 0, clean_width = 0, clean_height = 0;
        bool quarter_turn = false;
        for (const std::uint32_t index : found->second) {
            if (index == 0 || index > properties_.size()) continue;
            const Property& property = properties_[index - 1];
            if (property.type == "ispe") {
                const auto sides = reader_.bytes<8>(property.at + 12);
                if (!sides) return std::nullopt;
                width = big_endian(sides->data(), 4);
                height = big_endian(sides->data() + 4, 4);
            } else if (property.type == "clap") {
                const auto a = reader_.bytes<16>(property.at + 8);
                if (!a) return std::nullopt;
                const std::uint32_t wd = big_endian(a->data() + 4, 4);
                const std::uint32_t hd = big_endian(a->data() + 12, 4);
                if (wd != 0 && hd != 0) {
                    clean_width = big_endian(a->data(), 4) / wd;
                    clean_height = big_endian(a->data() + 8, 4) / hd;
                }
            } else if (property.type == "irot") {
                const auto angle = reader_.bytes<1>(property.at + 8);
                quarter_turn = angle && ((*angle)[0] & 1) != 0;
            }
        }
        if (width == 0 || height == 0) return std::nullopt;
        if (clean_width != 0 && clean_height != 0) {
            width = std::min(width, clean_width);
            height = std::min(height, clean_height);
        }
        if (quarter_turn) std::swap(width, height);
        return Size{static_cast<std::int64_t>(width), static_cast<std::int64_t>(height)};
    }

  private:
    struct Property {
        std::string type;
        std::uint64_t at;  // the box's first byte
    };

    void walk(std::uint64_t at, std::uint64_t end, int depth) {
        while (at < end && ++boxes_ < kMaxBoxes) {
            const auto head = reader_.bytes<8>(at);
            if (!head) return;
            const std::uint64_t size = big_endian(head->data(), 4);
            if (size < 8 || size > end - at) return;  // 64-bit sizes only occur for media data
            const std::string type(reinterpret_cast<const char*>(head->data() + 4), 4);
            if (depth == 3) properties_.push_back({type, at});  // inside meta / iprp / ipco
            if (type == "meta" && depth == 0) walk(at + 12, at + size, 1);
            if (type == "iprp" && depth == 1) walk(at + 8, at + size, 2);
            if (type == "ipco" && depth == 2) walk(at + 8, at + size, 3);
            if (type == "pitm" && depth == 1) read_primary(at);
            if (type == "ipma" && depth == 2) read_associations(at, at + size);
            at += size;
        }
    }

    void read_primary(std::uint64_t at) {
        const auto box = reader_.bytes<8>(at + 8);
        if (box)
            primary_ =
                (*box)[0] == 0 ? big_endian(box->data() + 4, 2) : big_endian(box->data() + 4, 4);
    }

    void read_associations(std::uint64_t at, std::uint64_t end) {
        const auto head = reader_.bytes<8>(at + 8);
        if (!head) return;
        const bool long_ids = (*head)[0] >= 1;
        const bool long_indices = ((*head)[3] & 1) != 0;
        const std::uint32_t entries = big_endian(head->data() + 4, 4);
        std::uint64_t p = at + 16;
        for (std::uint32_t e = 0; e < entries && p < end && e < kMaxBoxes; ++e) {
            std::uint8_t field[5] = {};
            const std::size_t id_bytes = long_ids ? 4 : 2;
            if (!reader_.read(p, field, id_bytes + 1)) return;
            const std::uint32_t item = big_endian(field, static_cast<int>(id_bytes));
            const int count = field[id_bytes];
            p += id_bytes + 1;
            std::vector<std::uint32_t>& indices = associations_[item];
            for (int a = 0; a < count; ++a) {
                std::uint8_t index[2] = {};
                if (!reader_.read(p, index, long_indices ? 2 : 1)) return;
                indices.push_back(long_indices ? big_endian(index, 2) & 0x7FFF : index[0] & 0x7Fu);
                p += long_indices ? 2 : 1;
            }
        }
    }

    static constexpr int kMaxBoxes = 4096;
    HeaderReader& reader_;
    int boxes_ = 0;
    std::uint32_t primary_ = 0;
    std::vector<Property> properties_;  // ipco's children, property index - 1
    std::map<std::uint32_t, std::vector<std::uint32_t>> associations_;
};

std::optional<Size> heif_size(HeaderReader& reader) { return HeifBoxes(reader).primary_size(); }

// libheif holds the decoded planes (up to 16 bits in 4:4:4 and alpha: 8 bytes a pixel)
// and their conversion to interleaved RGBA (4) beside the output.
std::uint64_t heif_need(const SourceHeader& header) {
    return file_and_image(header) + pixels(header) * 12;
}

struct FormatNeed {
    ImageFormat format;
    std::optional<Size> (*size)(HeaderReader&);
    std::uint64_t (*need)(const SourceHeader&);
};

constexpr std::array<FormatNeed, 8> kFormats = {{
    {ImageFormat::Png, png_size, png_need},
    {ImageFormat::Jpeg, jpeg_size, jpeg_need},
    {ImageFormat::Gif, gif_size, gif_need},
    {ImageFormat::Bmp, bmp_size, bmp_need},
    {ImageFormat::Webp, webp_size, webp_need},
    {ImageFormat::Tiff, tiff_size, tiff_need},
    {ImageFormat::Heic, heif_size, heif_need},
    {ImageFormat::Avif, heif_size, heif_need},
}};

const FormatNeed& entry_for(ImageFormat format) {
    return *std::ranges::find(kFormats, format, &FormatNeed::format);
}

}  // namespace

std::optional<SourceHeader> probe_source_header(const std::filesystem::path& file) {
    std::error_code code;
    if (!std::filesystem::is_regular_file(file, code)) return std::nullopt;  // never opens a FIFO
    const std::uintmax_t size = std::filesystem::file_size(file, code);
    if (code) return std::nullopt;
    HeaderReader reader(file, size);
    if (!reader.open()) return std::nullopt;

    // WebP's signature ends at byte 12; a HEIF "ftyp" box lists its brands in the first
    // few dozen.
    constexpr std::size_t kSignatureBytes = 64;
    std::array<std::uint8_t, kSignatureBytes> signature{};
    const std::size_t have =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, kSignatureBytes));
    if (!reader.read(0, signature.data(), have)) return std::nullopt;
    const std::optional<ImageFormat> format = sniff_format({signature.data(), have});
    if (!format) return std::nullopt;

    const std::optional<Size> found = entry_for(*format).size(reader);
    if (!found) return std::nullopt;
    return SourceHeader{*format,
                        found->width,
                        found->height,
                        size,
                        found->whole_image_bytes,
                        found->animated,
                        found->block_pixels,
                        found->samples,
                        found->band_rows};
}

std::uint64_t decode_need(const SourceHeader& header) {
    return entry_for(header.format).need(header);
}

}  // namespace pixmerle
