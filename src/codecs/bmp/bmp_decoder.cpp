/*
 * Decodes BMP files into BGRA images, either whole from bytes in memory (decode_bmp) or row by row
 * from an open file (stream_bmp). read_layout first parses and checks the headers into a Layout;
 * the colour table, bit-field masks and pixels are then read according to it. Uncompressed rows go
 * through RowConverter and run-length data through RleDecoder. BmpRows streams rows only when they
 * stand alone and the pixel data starts inside the head it read; otherwise it decodes the whole
 * file with decode_bmp when start() is called. The ICC profile embedded by a version 5 header is
 * kept as metadata.
 */
#include "codecs/bmp/bmp_decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "base/error.h"
#include "codecs/colour_table.h"
#include "imaging/pixels/decoder_image.h"
#include "imaging/pixels/large_buffer.h"
#include "imaging/pixels/row_source.h"

namespace pixmerle {
namespace {

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;
constexpr std::size_t kFileHeaderSize = 14;
// For a 40-byte header the masks follow it; larger headers hold them at the same offset inside the
// header.
constexpr std::size_t kMaskOffset = kFileHeaderSize + 40;  // masks follow the 40-byte header

[[noreturn]] void fail_truncated() { throw Error("BMP data is truncated"); }

template <typename T>
T read_le(std::span<const std::uint8_t> bytes, std::size_t offset) {
    // The test never computes offset + sizeof(T), so it cannot overflow. Any read past the given
    // bytes throws the truncation error.
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) fail_truncated();
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value |= std::uint32_t{bytes[offset + i]} << (8 * i);
    // The bytes are assembled little-endian in 32 bits and then narrowed, so an int32_t stored as
    // FF FF FF FF reads as -1.
    return static_cast<T>(value);
}

bool contiguous(std::uint32_t mask) {
    // Shifting away the trailing zeros leaves a run of ones when the mask is contiguous, and a run
    // of ones plus one shares no bits with it. For example, 0x03E0 gives 0x1F, and 0x1F & 0x20 is
    // 0; 0x0500 gives 0x5, and 0x5 & 0x6 is 4, so it fails. A zero mask passes.
    const std::uint32_t run = mask == 0 ? 0 : mask >> std::countr_zero(mask);
    return (run & (run + 1)) == 0;
}

// One colour channel of a bit-field pixel: the mask (contiguous) picks the bits, the table turns
// the (at most 8 high) bits into a byte. A channel without a mask reads as `absent`.
struct ChannelField {
    std::uint32_t mask = 0;
    int shift = 0;
    std::array<std::uint8_t, 256> to_byte{};

    ChannelField(std::uint32_t channel_mask, std::uint8_t absent) : mask(channel_mask) {
        if (mask == 0) {
            // With mask 0 every pixel indexes entry 0, so the channel always reads `absent`.
            to_byte[0] = absent;
            return;
        }
        shift = std::countr_zero(mask);
        int bits = std::popcount(mask);
        // A mask wider than 8 bits keeps only its top 8 bits: a 10-bit mask at bit 0 gets shift 2,
        // and the table covers 0..255.
        if (bits > 8) {
            shift += bits - 8;
            bits = 8;
        }
        const unsigned top = (1u << bits) - 1;
        // Values are scaled to the full byte range. For a 5-bit channel top is 31, so 31 maps to
        // 255 and 16 maps to 131.
        for (unsigned v = 0; v <= top; ++v) to_byte[v] = static_cast<std::uint8_t>(v * 255 / top);
    }

    std::uint8_t operator()(std::uint32_t pixel) const { return to_byte[(pixel & mask) >> shift]; }
};

// What read_layout learns from the headers. A negative height is stored as positive with top_down
// set, and the offsets count from the start of the file.
struct Layout {
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool top_down = false;
    int bits = 0;
    std::uint32_t compression = kRgb;
    std::array<std::uint32_t, 4> masks{};  // red, green, blue, alpha
    std::size_t pixel_offset = 0;
    std::size_t table_offset = 0;
    std::size_t table_entry_size = 4;
    std::uint32_t colours_used = 0;
};

bool header_size_known(std::uint32_t size) {
    constexpr std::array<std::uint32_t, 8> kKnown = {12, 16, 40, 52, 56, 64, 108, 124};
    return std::find(kKnown.begin(), kKnown.end(), size) != kKnown.end();
}

bool depth_fits_compression(int bits, std::uint32_t compression) {
    switch (compression) {
        case kRgb:
            return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
        case kRle8:
            return bits == 8;
        case kRle4:
            return bits == 4;
        default:
            // Any other code reaching this point is a bit-field code, because read_layout refuses
            // unknown codes before it calls this.
            return bits == 16 || bits == 32;  // bit fields
    }
}

void read_masks(std::span<const std::uint8_t> bytes, std::uint32_t header_size, Layout& layout) {
    if (layout.compression == kRgb) {
        // Uncompressed 16- and 32-bit pixels use fixed masks: 5 bits per channel for 16 bits, 8
        // bits for 32 bits, and no alpha, so alpha reads as 255.
        layout.masks = layout.bits == 16 ? std::array<std::uint32_t, 4>{0x7C00, 0x03E0, 0x001F, 0}
                                         : std::array<std::uint32_t, 4>{0xFF0000, 0xFF00, 0xFF, 0};
        return;
    }
    // The alpha mask is read for the alpha bit-fields code or for any header of 56 bytes or more.
    const std::size_t count = layout.compression == kAlphaBitFields || header_size >= 56 ? 4 : 3;
    for (std::size_t i = 0; i < count; ++i)
        layout.masks[i] = read_le<std::uint32_t>(bytes, kMaskOffset + 4 * i);
    // Only after a 40-byte header do the masks sit between the header and the colour table, so the
    // table moves past them.
    if (header_size == 40) layout.table_offset += 4 * count;
    if (!std::all_of(layout.masks.begin(), layout.masks.end(), contiguous))
        throw Error("BMP bit fields are not contiguous");
    // A 16-bit pixel has no bits above 0xFFFF, so a mask reaching there could never be set.
    if (layout.bits == 16 && std::any_of(layout.masks.begin(), layout.masks.end(),
                                         [](std::uint32_t m) { return m > 0xFFFF; }))
        throw Error("BMP bit fields do not fit the pixel size");
}

// `bytes` holds the file's start, at least as far as the pixel data when the file reaches
// that far; `file_size` is the whole file's.
Layout read_layout(std::span<const std::uint8_t> bytes, std::uint64_t file_size) {
    if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') throw Error("Not a BMP file");
    Layout layout;
    layout.pixel_offset = read_le<std::uint32_t>(bytes, 10);
    const auto header_size = read_le<std::uint32_t>(bytes, kFileHeaderSize);
    if (!header_size_known(header_size))
        throw Error("Unsupported BMP header size " + std::to_string(header_size));
    // read_le at offset 14 already required at least 18 bytes, so this subtraction does not wrap;
    // it requires the whole info header to be present.
    if (bytes.size() - kFileHeaderSize < header_size) fail_truncated();
    layout.table_offset = kFileHeaderSize + header_size;

    if (header_size == 12) {  // OS/2 1.x: 16-bit sides, 3-byte colour table entries
        layout.width = read_le<std::uint16_t>(bytes, 18);
        layout.height = read_le<std::uint16_t>(bytes, 20);
        layout.bits = read_le<std::uint16_t>(bytes, 24);
        layout.table_entry_size = 3;
    } else {
        layout.width = read_le<std::int32_t>(bytes, 18);
        layout.height = read_le<std::int32_t>(bytes, 22);
        layout.bits = read_le<std::uint16_t>(bytes, 28);
        // A 16-byte OS/2 2.x header ends before the compression and colour-count fields, so both
        // keep their defaults.
        if (header_size >= 20) layout.compression = read_le<std::uint32_t>(bytes, 30);
        if (header_size >= 36) layout.colours_used = read_le<std::uint32_t>(bytes, 46);
    }
    // OS/2 2.x gives 3 and 4 other meanings (Huffman, RLE24), neither supported.
    const bool os2_v2 = header_size == 16 || header_size == 64;
    // Codes 0 to 2 are accepted from any header; the bit-field codes 3 and 6 are accepted only
    // outside OS/2 2.x headers.
    const bool compression_known =
        layout.compression <= kRle4 ||
        (!os2_v2 && (layout.compression == kBitFields || layout.compression == kAlphaBitFields));
    if (!compression_known)
        throw Error("Unsupported BMP compression " + std::to_string(layout.compression));
    if (!depth_fits_compression(layout.bits, layout.compression))
        throw Error("Unsupported BMP bit depth " + std::to_string(layout.bits));

    // A negative height means the rows are stored from top to bottom.
    if (layout.height < 0) {
        layout.top_down = true;
        layout.height = -layout.height;
    }
    require_decodable_size(layout.width, layout.height);
    if (layout.bits == 16 || layout.bits == 32) read_masks(bytes, header_size, layout);
    // The pixel data must start no earlier than the colour table and no later than the file's end.
    // read_palette and require_rows_present rely on this so their subtractions cannot wrap.
    if (layout.pixel_offset < layout.table_offset || layout.pixel_offset > file_size)
        throw Error("BMP pixel data offset is invalid");
    return layout;
}

// The colour table: as many entries as declared, the depth allows and fit before the
// pixel data.
ColourTable read_palette(std::span<const std::uint8_t> bytes, const Layout& layout) {
    // bits is at most 8 here, so the table has at most 256 entries.
    const std::size_t depth_entries = std::size_t{1} << layout.bits;
    const std::size_t declared = layout.colours_used == 0
                                     ? depth_entries
                                     : std::min<std::size_t>(layout.colours_used, depth_entries);
    // This counts the entries that fit before the pixel data: a table at 54 with pixels at 1078
    // holds (1078 - 54) / 4 = 256 entries.
    const std::size_t present =
        (layout.pixel_offset - layout.table_offset) / layout.table_entry_size;
    const std::size_t count = std::min(declared, present);
    if (count == 0) throw Error("BMP colour table is missing");
    ColourTable palette;
    // Every entry lies before pixel_offset, and both callers pass bytes that reach pixel_offset.
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* entry =
            bytes.data() + layout.table_offset + i * layout.table_entry_size;
        // Entries are stored blue, green, red. The fourth byte of a 4-byte entry is not read, and
        // every palette colour is opaque.
        palette.colours[i] = Bgra{entry[0], entry[1], entry[2], 255};
    }
    return palette;
}

std::uint8_t* output_row(Image& image, const Layout& layout, std::int64_t stored_row) {
    // A bottom-up file stores its last image row first: with height 4, stored row 0 goes to y 3.
    const std::int64_t y = layout.top_down ? stored_row : layout.height - 1 - stored_row;
    return image.bgra.data() +
           static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) * 4;
}

std::uint64_t bits_per_row(const Layout& layout) {
    return static_cast<std::uint64_t>(layout.width) * static_cast<std::uint64_t>(layout.bits);
}

// Rows are padded to a multiple of 4 bytes. A 3-pixel 24-bit row has 72 bits, so (72 + 31) / 32 *
// 4 = 12 bytes.
std::uint64_t row_stride(const Layout& layout) { return (bits_per_row(layout) + 31) / 32 * 4; }

// Uncompressed rows must all lie inside the data; the last one may lack its padding.
// Checked before the image is allocated, so a short file cannot claim a huge image.
std::uint64_t last_row_bytes(const Layout& layout) { return (bits_per_row(layout) + 7) / 8; }

void require_rows_present(std::uint64_t file_size, const Layout& layout) {
    // For example, two 3-pixel 24-bit rows need 12 + 9 = 21 bytes after pixel_offset.
    const std::uint64_t needed =
        row_stride(layout) * static_cast<std::uint64_t>(layout.height - 1) + last_row_bytes(layout);
    if (needed > file_size - layout.pixel_offset) throw Error("BMP pixel data is truncated");
}

// Turns one stored row of uncompressed pixels into BGRA: one conversion chosen per image,
// so the loops carry no per-pixel branches.
class RowConverter {
  public:
    // For indexed and 24-bit pixels all masks are zero and the channel fields go unused.
    RowConverter(const Layout& layout, const ColourTable& palette)
        : width_(static_cast<std::size_t>(layout.width)),
          bits_(layout.bits),
          palette_(palette),
          red_(layout.masks[0], 0),
          green_(layout.masks[1], 0),
          blue_(layout.masks[2], 0),
          alpha_(layout.masks[3], 255) {}

    void operator()(const std::uint8_t* source, std::uint8_t* out) const {
        switch (bits_) {
            case 1:
                return indexed<1>(source, out);
            case 4:
                return indexed<4>(source, out);
            case 8:
                return indexed<8>(source, out);
            case 16:
                return bit_fields<2>(source, out);
            case 24:
                return bgr24(source, out);
            // Only 32 bits is left for the default, since read_layout refuses every other depth.
            default:
                return bit_fields<4>(source, out);
        }
    }

  private:
    template <int Bits>
    void indexed(const std::uint8_t* source, std::uint8_t* out) const {
        constexpr unsigned kIndexMask = (1u << Bits) - 1;
        for (std::size_t x = 0; x < width_; ++x) {
            const std::size_t bit = x * Bits;
            // Pixels are packed from the high bit down: at 4 bits, x 0 takes the top nibble (shift
            // 4) and x 1 the low one (shift 0).
            const auto shift = static_cast<unsigned>(8 - Bits - (bit & 7));
            palette_.write(out + 4 * x,
                           static_cast<std::uint8_t>((source[bit >> 3] >> shift) & kIndexMask));
        }
    }

    void bgr24(const std::uint8_t* source, std::uint8_t* out) const {
        for (std::size_t x = 0; x < width_; ++x, source += 3, out += 4) {
            out[0] = source[0];
            out[1] = source[1];
            out[2] = source[2];
            out[3] = 255;
        }
    }

    template <std::size_t Bytes>
    void bit_fields(const std::uint8_t* source, std::uint8_t* out) const {
        for (std::size_t x = 0; x < width_; ++x, source += Bytes, out += 4) {
            std::uint32_t pixel = 0;
            for (std::size_t i = 0; i < Bytes; ++i) pixel |= std::uint32_t{source[i]} << (8 * i);
            out[0] = blue_(pixel);
            out[1] = green_(pixel);
            out[2] = red_(pixel);
            out[3] = alpha_(pixel);
        }
    }

    std::size_t width_;
    int bits_;
    // The converter keeps its own copy of the table, so it does not depend on the caller's table
    // after construction.
    ColourTable palette_;
    ChannelField red_, green_, blue_, alpha_;
};

void convert_stored_rows(std::span<const std::uint8_t> bytes, const Layout& layout,
                         const RowConverter& convert, Image& image) {
    const auto stride = static_cast<std::size_t>(row_stride(layout));
    const std::uint8_t* first = bytes.data() + layout.pixel_offset;
    // Each stored row is converted straight into its image row, with output_row choosing the place
    // by row order.
    for (std::int64_t row = 0; row < layout.height; ++row)
        convert(first + static_cast<std::size_t>(row) * stride, output_row(image, layout, row));
}

// Run-length data: pairs of (count, index) runs and escapes for end of line, end of
// bitmap, a jump, and literal runs padded to 16 bits. Pixels beyond the row are dropped.
class RleDecoder {
  public:
    // The layout, palette and image are held by reference and must outlive the decoder; data_
    // starts at the pixel data, which read_layout placed inside the file.
    RleDecoder(std::span<const std::uint8_t> bytes, const Layout& layout,
               const ColourTable& palette, Image& image)
        : data_(bytes.subspan(layout.pixel_offset)),
          layout_(layout),
          palette_(palette),
          image_(image) {}

    void run() {
        // Decoding ends at the end-of-bitmap escape or once y passes the last row, so a file may
        // omit that escape.
        while (y_ < layout_.height) {
            need(2);
            const std::uint8_t count = data_[pos_], value = data_[pos_ + 1];
            pos_ += 2;
            if (count > 0) {
                // In RLE4 a run alternates the two nibbles of value, high nibble first; in RLE8
                // every pixel of the run has the same index.
                const std::array<std::uint8_t, 2> run =
                    four_bit() ? std::array<std::uint8_t, 2>{std::uint8_t(value >> 4),
                                                             std::uint8_t(value & 15)}
                               : std::array<std::uint8_t, 2>{value, value};
                paint(count, [&](std::size_t i) { return run[i & 1]; });
            } else if (value == 0) {
                x_ = 0;
                ++y_;
            } else if (value == 1) {
                return;
            } else if (value == 2) {
                // A jump moves right and down by the next two bytes, and the pixels jumped over
                // are not painted.
                need(2);
                x_ += data_[pos_];
                y_ += data_[pos_ + 1];
                pos_ += 2;
            } else {
                // Escape values from 3 up give the length of a literal run.
                literal(value);
            }
        }
    }

  private:
    bool four_bit() const { return layout_.compression == kRle4; }

    void need(std::size_t count) const {
        if (data_.size() - pos_ < count) throw Error("BMP pixel data is truncated");
    }

    void literal(std::size_t count) {
        // A literal of count pixels takes count bytes in RLE8 or half of that rounded up in RLE4,
        // padded to an even number of bytes. For example, 5 RLE4 pixels take 3 bytes plus 1 byte
        // of padding.
        const std::size_t length = four_bit() ? (count + 1) / 2 : count;
        const std::size_t padded = (length + 1) & ~std::size_t{1};
        need(padded);
        const std::uint8_t* source = data_.data() + pos_;
        if (four_bit())
            paint(count, [&](std::size_t i) {
                // (~i & 1) * 4 is 4 for even i and 0 for odd i, so the high nibble of each byte
                // comes first.
                return std::uint8_t((source[i / 2] >> ((~i & 1) * 4)) & 15);
            });
        else
            paint(count, [&](std::size_t i) { return source[i]; });
        pos_ += padded;
    }

    template <typename IndexAt>
    void paint(std::size_t count, IndexAt index_at) {
        // Only pixels left of the row's end are painted, but x still advances by the full count.
        // When x is already past the width, visible is 0 and out is clamped to the row's end.
        const std::int64_t visible =
            std::clamp<std::int64_t>(layout_.width - x_, 0, static_cast<std::int64_t>(count));
        std::uint8_t* out = output_row(image_, layout_, y_) +
                            4 * static_cast<std::size_t>(std::min(x_, layout_.width));
        for (std::size_t i = 0; i < static_cast<std::size_t>(visible); ++i)
            palette_.write(out + 4 * i, index_at(i));
        x_ += static_cast<std::int64_t>(count);
    }

    std::span<const std::uint8_t> data_;
    const Layout& layout_;
    const ColourTable& palette_;
    Image& image_;
    std::size_t pos_ = 0;
    std::int64_t x_ = 0;
    std::int64_t y_ = 0;
};

void set_alpha_opaque(Image& image) {
    for (std::size_t i = 3; i < image.bgra.size(); i += 4) image.bgra[i] = 255;
}

// Where a version 5 header says its embedded ICC profile ("MBED") lies, as an offset from
// the file's start and a size; nullopt for other headers and for a profile that does not
// lie wholly inside the file, which is ignored.
struct ProfilePlace {
    std::uint64_t offset;
    std::uint64_t size;
};

std::optional<ProfilePlace> profile_place(std::span<const std::uint8_t> head,
                                          std::uint64_t file_size) {
    constexpr std::size_t kV5HeaderSize = 124;
    constexpr std::uint32_t kProfileEmbedded = 0x4D424544;  // 'MBED'
    if (read_le<std::uint32_t>(head, kFileHeaderSize) != kV5HeaderSize ||
        read_le<std::uint32_t>(head, kFileHeaderSize + 56) != kProfileEmbedded)
        return std::nullopt;
    // The profile offset counts from the start of the info header, so the 14 bytes of the file
    // header are added.
    const std::uint64_t offset =
        kFileHeaderSize + std::uint64_t{read_le<std::uint32_t>(head, kFileHeaderSize + 112)};
    const std::uint64_t size = read_le<std::uint32_t>(head, kFileHeaderSize + 116);
    // The test compares size with the room left after the offset rather than adding them, so it
    // cannot overflow.
    if (offset > file_size || size > file_size - offset) return std::nullopt;
    return ProfilePlace{offset, size};
}

ImageMetadata metadata_of(std::span<const std::uint8_t> bytes) {
    ImageMetadata metadata;
    if (const std::optional<ProfilePlace> place = profile_place(bytes, bytes.size()))
        metadata.icc_profile.assign(
            bytes.begin() + static_cast<std::ptrdiff_t>(place->offset),
            bytes.begin() + static_cast<std::ptrdiff_t>(place->offset + place->size));
    return metadata;
}

// Uncompressed pixels without an alpha mask come out opaque row by row; RLE (whose jumps
// leave pixels transparent) and alpha masks (all zero counts as unused) need the whole image.
bool rows_stand_alone(const Layout& layout) {
    return (layout.compression == kRgb || layout.compression == kBitFields ||
            layout.compression == kAlphaBitFields) &&
           layout.masks[3] == 0;
}

ColourTable palette_for(std::span<const std::uint8_t> bytes, const Layout& layout) {
    return layout.bits <= 8 ? read_palette(bytes, layout) : ColourTable{};
}

Image decode_pixels(std::span<const std::uint8_t> bytes, const Layout& layout) {
    const ColourTable palette = palette_for(bytes, layout);
    // Run-length data skips require_rows_present: need() reports truncation while the data is
    // decoded.
    if (layout.compression == kRle8 || layout.compression == kRle4) {
        Image image = make_image(layout.width, layout.height);
        RleDecoder(bytes, layout, palette, image).run();
        image.opaque = every_alpha_opaque(image);
        return image;
    }
    // The rows are checked before the image is allocated.
    require_rows_present(bytes.size(), layout);
    Image image = make_image(layout.width, layout.height);
    convert_stored_rows(bytes, layout, RowConverter(layout, palette), image);
    // Without an alpha mask, ChannelField's absent value already gave every pixel an alpha of 255.
    if (layout.masks[3] == 0) {
        image.opaque = true;
    } else if (every_alpha_clear(image)) {
        set_alpha_opaque(image);
        image.opaque = true;
    } else {
        image.opaque = every_alpha_opaque(image);
    }
    return image;
}

// The rows of one BMP file in the order it stores them, read as the redraw asks for them;
// files whose rows do not stand alone are decoded whole.
class BmpRows final : public SourceDecoder {
  public:
    explicit BmpRows(SourceFile file) : file_(std::move(file)), file_size_(file_.size()) {
        // read_layout must find the whole info header within this head.
        head_ = read_at(0, std::min<std::uint64_t>(file_size_, kBmpHeadBytes));
        layout_ = read_layout(head_, file_size_);
        // The whole file is decoded when rows do not stand alone, or when the pixel data starts
        // past the head and the colour table may therefore lie outside head_.
        decodes_whole_ = !rows_stand_alone(layout_) || layout_.pixel_offset > head_.size();
        if (decodes_whole_) return;
        converter_.emplace(layout_, palette_for(head_, layout_));
        // The rows are checked against the file size before any of them is read.
        require_rows_present(file_size_, layout_);
        if (const std::optional<ProfilePlace> place = profile_place(head_, file_size_))
            metadata_.icc_profile = read_at(place->offset, place->size);
        stored_row_.resize(static_cast<std::size_t>(row_stride(layout_)));
        // This positions the file at the first stored row; next_row then reads rows in order with
        // no further seeks.
        if (std::fseek(file_.get(), static_cast<long>(layout_.pixel_offset), SEEK_SET) != 0)
            throw Error("BMP pixel data is truncated");
    }

    int width() const override { return static_cast<int>(layout_.width); }
    int height() const override { return static_cast<int>(layout_.height); }
    const ImageMetadata& metadata() const override { return whole_ ? whole_->metadata : metadata_; }

    // Decoded whole here, once the run has let the image start, not when its header is read.
    void start(int, int, bool) override {
        if (!decodes_whole_) return;
        whole_ = decode_bmp(read_at(0, file_size_));
        whole_rows_.emplace(*whole_);
    }

    // A file read as it is decoded holds its head and one stored row (at most 4 bytes a
    // pixel) beside the row handed to the redraw; one decoded whole holds the file and the
    // image.
    std::uint64_t decode_need() const override {
        // For example, a streamed 1000-pixel-wide file needs its head plus 8000 bytes; a file
        // decoded whole needs its size plus width x height x 4.
        const auto row_pixels = static_cast<std::uint64_t>(layout_.width);
        if (decodes_whole_)
            return file_size_ + row_pixels * static_cast<std::uint64_t>(layout_.height) * 4;
        return std::min(file_size_, kBmpHeadBytes) + row_pixels * 4 * 2;
    }

    RowLayout layout() const override {
        if (whole_rows_) return whole_rows_->layout();
        return {width(), height(), true, !layout_.top_down};
    }

    const std::uint8_t* next_row(std::uint8_t* scratch) override {
        if (whole_rows_) return whole_rows_->next_row(scratch);
        // The last row may lack its padding.
        const std::size_t got = std::fread(stored_row_.data(), 1, stored_row_.size(), file_.get());
        if (got < last_row_bytes(layout_)) throw Error("BMP pixel data is truncated");
        (*converter_)(stored_row_.data(), scratch);
        return scratch;
    }

  private:
    // Seeks, then reads exactly `size` bytes; a failed seek or short read is reported as
    // truncation.
    std::vector<std::uint8_t> read_at(std::uint64_t offset, std::uint64_t size) {
        std::vector<std::uint8_t> bytes;
        fill_new_buffer(bytes, static_cast<std::size_t>(size), 0);
        if (std::fseek(file_.get(), static_cast<long>(offset), SEEK_SET) != 0 ||
            std::fread(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size())
            throw Error("BMP data is truncated");
        return bytes;
    }

    SourceFile file_;
    std::uint64_t file_size_ = 0;
    std::vector<std::uint8_t> head_;
    Layout layout_;
    std::optional<RowConverter> converter_;
    std::vector<std::uint8_t> stored_row_;
    ImageMetadata metadata_;
    bool decodes_whole_ = false;
    std::optional<Image> whole_;
    std::optional<ImageRows> whole_rows_;
};

}  // namespace

Image decode_bmp(std::span<const std::uint8_t> bytes) {
    // Here the buffer's size is the file size, so every check in read_layout applies to the whole
    // file.
    const Layout layout = read_layout(bytes, bytes.size());
    // The metadata is taken from the same bytes before the pixels are decoded, and moved into the
    // image afterwards.
    ImageMetadata metadata = metadata_of(bytes);
    Image image = decode_pixels(bytes, layout);
    image.metadata = std::move(metadata);
    return image;
}

std::unique_ptr<SourceDecoder> stream_bmp(SourceFile file) {
    // The constructor reads and checks the headers at once, so a bad file throws here rather than
    // at the first row.
    return std::make_unique<BmpRows>(std::move(file));
}

}  // namespace pixmerle
