#include "imaging/source_need.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <system_error>
#include <vector>

#include "imaging/jpeg_memory_limit.h"
#include "imaging/pixel_limits.h"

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
    const auto ihdr = reader.bytes<8>(16);
    if (!ihdr) return std::nullopt;
    return Size{big_endian(ihdr->data(), 4), big_endian(ihdr->data() + 4, 4)};
}

// libpng decodes into the image's rows in place, interlaced or not; its own row buffers
// hold at most two rows of 16-bit RGBA.
std::uint64_t png_need(const SourceHeader& header) {
    return file_and_image(header) + row_pixels(header) * 8 * 2;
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
        if (frame && (progressive || !one_interleaved_scan) && frame->width > 0 && frame->height > 0)
            frame->whole_image_bytes = static_cast<std::uint64_t>(libjpeg_memory_limit(
                static_cast<std::uint32_t>(frame->width), static_cast<std::uint32_t>(frame->height),
                sampling));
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
    return file_and_image(header) + (decodable(header) ? header.whole_image_bytes : 0) + band;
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
// (negative height: rows top-down) in every other.
std::optional<Size> bmp_size(HeaderReader& reader) {
    const auto info = reader.bytes<12>(14);
    if (!info) return std::nullopt;
    const std::uint8_t* p = info->data();
    if (little_endian(p, 4) == 12) return Size{little_endian(p + 4, 2), little_endian(p + 6, 2)};
    const auto height = static_cast<std::int32_t>(little_endian(p + 8, 4));
    return Size{static_cast<std::int32_t>(little_endian(p + 4, 4)),
                height < 0 ? -static_cast<std::int64_t>(height) : height};
}

// One row of the file's pixels at a time, at most 4 bytes a pixel.
std::uint64_t bmp_need(const SourceHeader& header) {
    return file_and_image(header) + row_pixels(header) * 4;
}

struct FormatNeed {
    ImageFormat format;
    std::optional<Size> (*size)(HeaderReader&);
    std::uint64_t (*need)(const SourceHeader&);
};

constexpr std::array<FormatNeed, 4> kFormats = {{
    {ImageFormat::Png, png_size, png_need},
    {ImageFormat::Jpeg, jpeg_size, jpeg_need},
    {ImageFormat::Gif, gif_size, gif_need},
    {ImageFormat::Bmp, bmp_size, bmp_need},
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

    constexpr std::size_t kSignatureBytes = 8;
    std::array<std::uint8_t, kSignatureBytes> signature{};
    const std::size_t have =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, kSignatureBytes));
    if (!reader.read(0, signature.data(), have)) return std::nullopt;
    const std::optional<ImageFormat> format = sniff_format({signature.data(), have});
    if (!format) return std::nullopt;

    const std::optional<Size> found = entry_for(*format).size(reader);
    if (!found) return std::nullopt;
    return SourceHeader{*format, found->width, found->height, size, found->whole_image_bytes};
}

std::uint64_t decode_need(const SourceHeader& header) {
    return entry_for(header.format).need(header);
}

}  // namespace pixmerle
