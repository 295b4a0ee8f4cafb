#include "codecs/webp/webp_orientation.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "imaging/colour/exif_orientation.h"

namespace pixmerle {
namespace {

constexpr std::uint64_t kRiffHeader = 12;  // "RIFF", the size, "WEBP"
constexpr std::uint64_t kChunkHeader = 8;  // the type and the size
// IFD0, where the orientation tag lives, comes first in every EXIF block seen.
constexpr std::uint64_t kExifBytesRead = std::uint64_t{256} << 10;
// More chunks than a real file has; the rest is not looked at.
constexpr int kMaxChunks = 10000;

std::uint32_t little_endian32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

std::string_view fourcc(const std::array<std::uint8_t, kChunkHeader>& header) {
    return {reinterpret_cast<const char*>(header.data()), 4};
}

Orientation orientation_of_payload(std::span<const std::uint8_t> payload) {
    constexpr std::string_view kApp1Lead("Exif\0\0", 6);
    if (payload.size() >= kApp1Lead.size() &&
        std::equal(kApp1Lead.begin(), kApp1Lead.end(), payload.begin()))
        return exif_orientation_of_app1(payload);
    return exif_orientation(payload);
}

}  // namespace

Orientation webp_orientation(const ReadAt& read, std::uint64_t size) {
    std::array<std::uint8_t, kChunkHeader> header{};
    // The RIFF size bounds the chunks (a file may have bytes after it).
    if (size < kRiffHeader || !read(0, header)) return Orientation::Upright;
    const std::uint64_t end = std::min(size, std::uint64_t{little_endian32(header.data() + 4)} + 8);
    std::uint64_t at = kRiffHeader;
    for (int chunk = 0; chunk < kMaxChunks && end - std::min(end, at) >= kChunkHeader; ++chunk) {
        if (!read(at, header)) break;
        const std::string_view type = fourcc(header);
        const std::uint64_t payload_size = little_endian32(header.data() + 4);
        if (chunk == 0 && type != "VP8X") break;  // a simple file: no room for EXIF
        if (type == "EXIF") {
            if (payload_size > end - at - kChunkHeader) break;
            std::vector<std::uint8_t> payload(std::min(payload_size, kExifBytesRead));
            if (!read(at + kChunkHeader, payload)) break;
            return orientation_of_payload(payload);
        }
        at += kChunkHeader + payload_size + (payload_size & 1);  // chunks are padded to even
    }
    return Orientation::Upright;
}

}  // namespace pixmerle
